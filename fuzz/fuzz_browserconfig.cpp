// Fuzz target: BrowserConfigParser fed arbitrary bytes as BrowserConfig.xml.
#include "config/browserconfigparser.h"
#include "xmlconfigfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return XmlConfigFuzz::parse<BrowserConfigParser>(data, size, [](const BrowserConfigParser &handler) {
        const auto result = handler.parameters();
        Q_UNUSED(result)
    });
}
