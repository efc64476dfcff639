#pragma once

#include "FileTransfer.h"

#include <QString>
#include <atomic>
#include <optional>

// One transfer to or on the controller: a download, an online run's upload, or an erase. It
// has its own cancel, final once pressed, so a transfer started later can never take back the
// cancel of one before it, and its own result once it has ended. The worker runs it; the
// interface thread cancels it and reads its result.
class Transfer final {
public:
    enum class Kind { Download, RunUpload, Erase };

    // target: the file it stores or erases; empty for an erase of all.
    Transfer(Kind kind, const QString &target) : m_kind(kind), m_target(target) {}
    Q_DISABLE_COPY_MOVE(Transfer)

    Kind kind() const { return m_kind; }
    QString target() const { return m_target; }
    // Any thread. The transfer stops before its next statement and removes what it stored.
    void cancel() { m_cancelled.store(true); }
    bool cancelled() const { return m_cancelled.load(); }
    // What the file transfer reads before each statement.
    const std::atomic<bool> *cancelFlag() const { return &m_cancelled; }

    // Interface thread: how it ended; nullopt while it runs (or when it was cut short by the
    // program's end).
    std::optional<TransferResult> result() const { return m_result; }
    void setResult(const TransferResult &result) { m_result = result; }

private:
    const Kind m_kind;
    const QString m_target;
    std::atomic<bool> m_cancelled{false};
    std::optional<TransferResult> m_result;
};
