#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QVector>

// Answers "which external pattern matches this address first" like a loop over the compiled
// patterns, without running most of them: a pattern can only match an address that contains
// each of the literal words of the pattern, so one pass over the address finds the words it has
// and only the patterns whose words are all there are tried, in their order. Game-site addresses
// contain almost none of those words and cost no regular expression at all.
//
// Read-only after construction, so the engine's I/O thread and the GUI thread may share it.
class ExternalUrlMatcher
{
public:
    ExternalUrlMatcher() = default;
    explicit ExternalUrlMatcher(const QList<QRegularExpression> &patterns);

    // Index of the first pattern that matches text, -1 when none does.
    int firstMatch(const QString &text) const;
    bool matches(const QString &text) const { return firstMatch(text) >= 0; }

    // The literal words, lower case, that every match of pattern must contain. Empty when the
    // pattern uses constructs this reading does not follow (such a pattern is always tried).
    static QList<QByteArray> requiredLiterals(const QString &pattern);

private:
    int plainFirstMatch(const QString &text) const;

    QList<QRegularExpression> m_patterns;
    QList<QByteArray> m_literals;            // distinct words of all patterns
    QVector<QVector<int>> m_patternLiterals; // per pattern: indices into m_literals
    QVector<QVector<int>> m_literalsByFirstByte; // 256 buckets of indices into m_literals
};
