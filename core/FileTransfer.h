#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

struct Answer;
class PromptExchange;
class StopSignal;

// What a transfer came to. A failure carries the line that says why, for the caller to print
// once, and what it left on the controller; a transfer cut short because the program is
// closing has nothing to report.
struct TransferResult {
    enum class Outcome { Done, Failed, Stopped };
    enum class Failure {
        Other,     // the file was never opened on the controller, or no upload at all
        NotStored, // a statement failed after the file was opened; the file was removed
        Mismatch,  // the stored file differed from what was sent; it was removed
        PartLeft,  // a part of the file may be left on the controller: it was not removed
        Cancelled, // the user cancelled it; the file was removed, a group stored before kept
    };
    // Whether a statement went unanswered on the way. The controller was then interrupted and
    // what it holds was looked up (LookedUp: the outcome and failure say what is stored), or
    // could not be (NotKnown: what the target holds now is not known).
    enum class Silence { None, LookedUp, NotKnown };
    Outcome outcome = Outcome::Done;
    QString reason;
    Failure failure = Failure::Other;
    Silence silence = Silence::None;

    static TransferResult done() { return {}; }
    static TransferResult failed(const QString &why, Failure failure = Failure::Other) {
        return {Outcome::Failed, why, failure, Silence::None};
    }
    static TransferResult stopped() { return {Outcome::Stopped, {}, Failure::Other, {}}; }
    TransferResult withSilence(Silence s) const {
        TransferResult copy = *this;
        copy.silence = s;
        return copy;
    }
    explicit operator bool() const { return outcome == Outcome::Done; }
};

Q_DECLARE_METATYPE(TransferResult)
Q_DECLARE_METATYPE(TransferResult::Failure)

// Writes and removes files in the controller's file system by typing statements at its
// prompt: there is no transfer protocol. No failure escapes as an exception: every one comes
// back as a result with its reason. A statement that gets no answer in time is interrupted by
// the exchange; the transfer then looks at the listing before it says what is stored.
class FileTransfer final {
public:
    // Pieces typed so far of all the pieces of the file, after each one the controller took.
    using Progress = std::function<void(int sent, int total)>;

    FileTransfer(PromptExchange &prompt, StopSignal &stop);

    // Told after every piece of an upload; called on the thread that uploads.
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // Read before every statement up to the rename (and before every removal of an erase):
    // once set, the upload closes and removes its temporary file and ends as Cancelled.
    void setCancel(const std::atomic<bool> *cancel) { m_cancel = cancel; }
    // How long a removal, a rename or a listing may take (PromptExchange::kFileMs unless set).
    void setFileAnswerMs(int ms) { m_fileMs = ms; }

    // Types the local file into a temporary name on the controller in pieces of 128
    // characters, each statement sent once the controller's prompt has answered the one
    // before, compares the stored file's size and its CRC-32 (where the controller offers no
    // binascii, the file read back) with what was sent, and only then renames it to
    // targetName. Fails on a statement that reports a failure, on a mismatch, or on a failed
    // step; nothing is typed after a failure except what closes and removes the temporary file
    // once it was opened, so a group stored before under targetName is never touched by a
    // failed upload. A rename left unanswered is looked up: the new group may be stored.
    TransferResult upload(const QString &localPath, const QString &targetName);

    // Removes one file: the prompt is interrupted, then "import os" and the removal are each
    // sent once the controller's prompt has answered the one before. Done when the removal was
    // answered without a failure, or (left unanswered) the file is no longer listed.
    TransferResult deleteOne(const QString &fileName);

    // Removes every file whose name holds ".rob", as deleteOne does, each removal answered
    // before the next. A refused removal fails the erase once the others were tried; an
    // unreadable listing or a closed port fails it at once.
    TransferResult deleteAll();

    // The names the controller lists, or nullopt when it gave no listing.
    std::optional<QStringList> listing();

    // The name a group is typed into before it is verified and renamed to its own.
    static QString temporaryName(const QString &targetName);

    // The text as the controller must store it: every line break a single CR, cut into
    // pieces of at most 128 characters.
    static QStringList pieces(const QString &text);
    // The bytes the controller holds once the text is stored: its pieces, one after another.
    static QByteArray storedBytes(const QString &text);

private:
    // Interrupts whatever the prompt was doing and imports os, for an erase. Empty when the
    // controller answered, else why not.
    QString readyToErase();
    // A failure caught as an exception: stopped when the program is closing, else failed.
    TransferResult caught(const QString &reason,
                          TransferResult::Failure failure = TransferResult::Failure::Other) const;
    // Asks whether the stored file holds exactly sent: empty when it does, else why not.
    // Sets mismatch when the controller answered and the file differs.
    QString verify(const QString &name, const QByteArray &sent, bool &mismatch);
    // Without a checksum on the controller: the stored file printed back and compared.
    QString readBack(const QString &name, const QByteArray &sent, bool &mismatch);
    // Renames the verified copy to the group's name, removing the old group first where the
    // controller will not rename over it.
    TransferResult giveName(const QString &from, const QString &to);
    // After a failure once the file was opened: closes and removes it on the controller.
    TransferResult abandon(const QString &name, const QString &why,
                           TransferResult::Failure failure);
    // What a removal came to: answered (Done, or Refused with a Traceback), or left
    // unanswered and then looked up in the listing (GoneLate, LeftLate), or not known.
    enum class Removal { Done, Refused, GoneLate, LeftLate, NotKnown };
    Removal remove(const QString &name);
    // Whether the controller lists the file; nullopt when it gave no listing.
    std::optional<bool> listed(const QString &name);
    // Why an upload cannot go on after this answer; empty when it can. Notes a silence.
    QString failureOf(const Answer &answer);

    bool cancelled() const { return m_cancel && m_cancel->load(); }

    PromptExchange &m_prompt;
    StopSignal &m_stop;
    Progress m_progress;
    const std::atomic<bool> *m_cancel = nullptr;
    int m_fileMs;
    bool m_unanswered = false; // a statement of this transfer went unanswered
};
