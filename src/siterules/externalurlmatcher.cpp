#include "siterules/externalurlmatcher.h"

#include <QVarLengthArray>

#include <cstring>

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Punctuation that, escaped with a backslash, stands for itself.
bool isEscapedLiteral(QChar c)
{
    return c.unicode() < 128 && !c.isLetterOrNumber();
}

} // namespace

QList<QByteArray> ExternalUrlMatcher::requiredLiterals(const QString &pattern)
{
    // Alternatives, groups, classes and inline options could make a word optional: such a
    // pattern gets no words and is simply always tried.
    for (const QChar c : pattern) {
        if (c == QLatin1Char('|') || c == QLatin1Char('(') || c == QLatin1Char('[') || c.unicode() >= 128)
            return {};
    }
    QList<QByteArray> words;
    QByteArray run;
    auto endRun = [&]() {
        if (!run.isEmpty() && !words.contains(run))
            words.append(run);
        run.clear();
    };
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= pattern.size())
                return {};
            const QChar next = pattern.at(++i);
            if (!isEscapedLiteral(next)) {
                // \d, \w, \b, \Q and the like: not a fixed character.
                endRun();
                continue;
            }
            run.append(asciiLower(char(next.unicode())));
        } else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('+')
                   || c == QLatin1Char('{')) {
            // The quantified character is optional or repeated: it leaves the word.
            if (!run.isEmpty())
                run.chop(1);
            endRun();
            if (c == QLatin1Char('{')) {
                while (i < pattern.size() && pattern.at(i) != QLatin1Char('}'))
                    ++i;
            }
        } else if (c == QLatin1Char('.') || c == QLatin1Char('^') || c == QLatin1Char('$')
                   || c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            endRun();
        } else {
            run.append(asciiLower(char(c.unicode())));
        }
    }
    endRun();
    return words;
}

ExternalUrlMatcher::ExternalUrlMatcher(const QList<QRegularExpression> &patterns)
    : m_patterns(patterns)
    , m_literalsByFirstByte(256)
{
    m_patternLiterals.reserve(patterns.size());
    for (const QRegularExpression &re : patterns) {
        QVector<int> indices;
        // Without case-insensitive matching the lower-cased search below would be wrong.
        // Extended syntax would make blanks insignificant.
        const QRegularExpression::PatternOptions options = re.patternOptions();
        if (options.testFlag(QRegularExpression::CaseInsensitiveOption)
            && !options.testFlag(QRegularExpression::ExtendedPatternSyntaxOption)) {
            for (const QByteArray &word : requiredLiterals(re.pattern())) {
                int index = m_literals.indexOf(word);
                if (index < 0) {
                    index = m_literals.size();
                    m_literals.append(word);
                    m_literalsByFirstByte[uchar(word.at(0))].append(index);
                }
                indices.append(index);
            }
        }
        m_patternLiterals.append(indices);
    }
}

int ExternalUrlMatcher::plainFirstMatch(const QString &text) const
{
    for (int i = 0; i < m_patterns.size(); ++i) {
        if (m_patterns.at(i).match(text).hasMatch())
            return i;
    }
    return -1;
}

int ExternalUrlMatcher::firstMatch(const QString &text) const
{
    // Outside ASCII, case-insensitive matching also pairs letters such as 'k' with the Kelvin
    // sign: leave those rare addresses to the regular expressions alone.
    const int size = text.size();
    constexpr int kStackSize = 512;
    char stackBuffer[kStackSize];
    QByteArray heapBuffer;
    char *lower = stackBuffer;
    if (size > kStackSize) {
        heapBuffer.resize(size);
        lower = heapBuffer.data();
    }
    const QChar *chars = text.constData();
    for (int i = 0; i < size; ++i) {
        const ushort u = chars[i].unicode();
        if (u >= 128)
            return plainFirstMatch(text);
        lower[i] = asciiLower(char(u));
    }

    // Which words the address contains.
    const int literalCount = m_literals.size();
    QVarLengthArray<bool, 128> found(literalCount);
    std::memset(found.data(), 0, size_t(literalCount));
    for (int i = 0; i < size; ++i) {
        for (const int index : m_literalsByFirstByte.at(uchar(lower[i]))) {
            if (found[index])
                continue;
            const QByteArray &word = m_literals.at(index);
            if (word.size() <= size - i && std::memcmp(lower + i, word.constData(), size_t(word.size())) == 0)
                found[index] = true;
        }
    }

    for (int p = 0; p < m_patterns.size(); ++p) {
        bool candidate = true;
        for (const int index : m_patternLiterals.at(p)) {
            if (!found[index]) {
                candidate = false;
                break;
            }
        }
        if (candidate && m_patterns.at(p).match(text).hasMatch())
            return p;
    }
    return -1;
}
