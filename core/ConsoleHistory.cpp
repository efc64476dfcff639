/*
 * Keeps at most kLimit statements, the oldest dropped first; add() resets the walk, and older()
 * and newer() each move one step and stop at either end.
 */
#include "ConsoleHistory.h"

void ConsoleHistory::add(const QString &statement) {
    if (m_entries.isEmpty() || m_entries.last() != statement) m_entries.append(statement);
    while (m_entries.size() > kLimit)
        m_entries.removeFirst();
    m_at = m_entries.size();
    m_typing.clear();
}

std::optional<QString> ConsoleHistory::older(const QString &typing) {
    if (m_at == 0) return std::nullopt;
    // Saved only on the first step back from the typed line.
    if (m_at == m_entries.size()) m_typing = typing;
    --m_at;
    return m_entries.at(m_at);
}

std::optional<QString> ConsoleHistory::newer() {
    if (m_at >= m_entries.size()) return std::nullopt;
    ++m_at;
    return m_at == m_entries.size() ? m_typing : m_entries.at(m_at);
}
