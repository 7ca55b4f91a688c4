// Fuzz target: GameConfigParser fed arbitrary bytes as GameConfig.xml.
#include "config/gameconfigparser.h"
#include "xmlconfigfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return XmlConfigFuzz::parse<GameConfigParser>(data, size, [](const GameConfigParser &handler) {
        const auto result = handler.gameConfig();
        Q_UNUSED(result)
    });
}
