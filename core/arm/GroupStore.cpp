#include "GroupStore.h"

#include "ActionFile.h"
#include "ArmLink.h"
#include "ArmMode.h"
#include "ArmWorker.h"
#include "Console.h"
#include "Crc32.h"
#include "PromptExchange.h"
#include "Replies.h"
#include "SerialLink.h"
#include "Statements.h"
#include "TableUpload.h"
#include "Transfer.h"
#include "WholeNumber.h"

#include <QMutexLocker>
#include <algorithm>

namespace {
const QString kRobSuffix = QStringLiteral(".rob");
const QString kEndMarker = QStringLiteral("end");
// Groups are stored under the numbers 1 to 230.
constexpr int kLastGroup = 230;
} // namespace

GroupStore::GroupStore(ArmLink &link, ArmWorker &worker, ArmMode &mode, QObject *parent)
    : QObject(parent), m_link(link), m_worker(worker), m_mode(mode) {
    qRegisterMetaType<TransferResult>();
    connect(&m_mode, &ArmMode::changed, this, &GroupStore::listWhenFree);
}

void GroupStore::setGroupNumber(const QString &number) {
    QMutexLocker lock(&m_numberMutex);
    m_groupNumber = number;
}

QString GroupStore::groupNumber() const {
    QMutexLocker lock(&m_numberMutex);
    return m_groupNumber;
}

// ---- transfers ----

bool GroupStore::download(const QVector<ActionInfo> &actions) {
    auto transfer = std::make_shared<Transfer>(Transfer::Kind::Download, QString());
    if (!m_mode.begin(transfer)) return false;
    m_worker.put({ArmTask::Kind::Download, [this, actions, transfer] {
                      // The number is the one chosen when the task runs.
                      const QString group = groupNumber();
                      const TransferResult result = TableUpload::store(
                          m_worker, actions, group + kRobSuffix, *transfer,
                          [this](int sent, int total) {
                              QMetaObject::invokeMethod(
                                  this, [this, sent, total] { emit transferProgress(sent, total); },
                                  Qt::QueuedConnection);
                          });
                      if (result.outcome == TransferResult::Outcome::Stopped) return;
                      if (!result) Console::printLine(result.reason);
                      // What the controller holds under the number now, as it was verified.
                      const quint32 fingerprint = fingerprintOf(actions);
                      QMetaObject::invokeMethod(
                          this,
                          [this, transfer, result, group, fingerprint] {
                              finishTransfer(transfer, result);
                              if (result)
                                  m_fingerprints.insert(group, fingerprint);
                              else if (result.failure == TransferResult::Failure::PartLeft ||
                                       result.silence == TransferResult::Silence::NotKnown)
                                  m_fingerprints.remove(group); // what it holds is not known
                              if (result) storedNow(group, true);
                              emit downloadFinished(result, group);
                              refreshListing();
                          },
                          Qt::QueuedConnection);
                  }});
    return true;
}

bool GroupStore::erase(const QString &fileName) {
    auto transfer = std::make_shared<Transfer>(Transfer::Kind::Erase, fileName);
    if (!m_mode.begin(transfer)) return false;
    m_worker.put({ArmTask::Kind::Erase, [this, fileName, transfer] {
                      FileTransfer files(m_worker.prompt(), m_worker.stopSignal());
                      files.setCancel(transfer->cancelFlag());
                      files.setFileAnswerMs(m_worker.fileAnswerMs());
                      const TransferResult result =
                          fileName.isEmpty() ? files.deleteAll() : files.deleteOne(fileName);
                      if (result.outcome == TransferResult::Outcome::Stopped) return;
                      if (!result) Console::printLine(result.reason);
                      QMetaObject::invokeMethod(
                          this,
                          [this, transfer, result, fileName] {
                              finishTransfer(transfer, result);
                              // An erase that failed may have removed some: none is known to
                              // hold what was stored.
                              if (fileName.isEmpty())
                                  m_fingerprints.clear();
                              else
                                  m_fingerprints.remove(fileName.endsWith(kRobSuffix)
                                                            ? fileName.chopped(kRobSuffix.size())
                                                            : fileName);
                              if (result) {
                                  if (fileName.isEmpty())
                                      forgetStored();
                                  else
                                      storedNow(fileName.endsWith(kRobSuffix)
                                                    ? fileName.chopped(kRobSuffix.size())
                                                    : QString(),
                                                false);
                              }
                              emit eraseFinished(result, fileName);
                              refreshListing();
                          },
                          Qt::QueuedConnection);
                  }});
    return true;
}

void GroupStore::finishTransfer(const std::shared_ptr<Transfer> &transfer,
                                const TransferResult &result) {
    transfer->setResult(result);
    // A port lost meanwhile has left the transfer's mode already.
    if (m_mode.holds(transfer.get())) m_mode.set(ArmModes::Mode::Idle);
}

quint32 GroupStore::fingerprintOf(const QVector<ActionInfo> &actions) {
    return Crc32::of(FileTransfer::storedBytes(QString::fromUtf8(ActionFile::write(actions))));
}

bool GroupStore::holdsRows(const QString &group, const QVector<ActionInfo> &actions) const {
    const std::optional<quint32> stored = fingerprint(group);
    return stored && *stored == fingerprintOf(actions);
}

std::optional<quint32> GroupStore::fingerprint(const QString &group) const {
    const auto found = m_fingerprints.constFind(group);
    if (found == m_fingerprints.constEnd()) return std::nullopt;
    return *found;
}

// ---- what is stored ----

bool GroupStore::list() {
    if (!m_mode.allows(ArmModes::Command::ListGroups)) return false;
    ++m_listings;
    m_worker.put({ArmTask::Kind::List, [this] {
                      struct Done { // however the task ends
                          std::atomic<int> &listings;
                          ~Done() { --listings; }
                      } done{m_listings};
                      std::optional<QStringList> names;
                      try {
                          if (m_worker.serial().isOpen()) {
                              PromptExchange &prompt = m_worker.prompt();
                              prompt.discardWaiting();
                              FileTransfer files(prompt, m_worker.stopSignal());
                              files.setFileAnswerMs(m_worker.fileAnswerMs());
                              if (prompt.ask(Statements::importOs()).ok()) names = files.listing();
                          }
                      } catch (const std::exception &error) { // the port went, or stopping
                          Console::printLine(QString::fromUtf8(error.what()));
                      }
                      if (!m_worker.running()) return;
                      QList<int> groups;
                      for (const QString &name : names.value_or(QStringList())) {
                          const QString number = name.endsWith(kRobSuffix)
                                                     ? name.chopped(kRobSuffix.size())
                                                     : QString();
                          const std::optional<int> group = WholeNumber::parse(number);
                          if (group && *group >= 1 && *group <= kLastGroup &&
                              QString::number(*group) == number)
                              groups.append(*group);
                      }
                      std::sort(groups.begin(), groups.end());
                      QMetaObject::invokeMethod(
                          this,
                          [this, groups, ok = bool(names)] {
                              // A listing read just before the port closed is not kept.
                              if (!m_link.isOpen()) return;
                              if (ok)
                                  m_stored = groups;
                              else
                                  m_stored.reset();
                              emit groupsListed(groups, ok);
                          },
                          Qt::QueuedConnection);
                  }});
    return true;
}

// What a transfer that succeeded changed is known before the listing that confirms it comes:
// a Run Group right after a download is not refused on the old listing's account.
void GroupStore::storedNow(const QString &group, bool stored) {
    const std::optional<int> number = WholeNumber::parse(group);
    if (!m_stored || !number) return;
    if (stored && !m_stored->contains(*number)) {
        m_stored->append(*number);
        std::sort(m_stored->begin(), m_stored->end());
    } else if (!stored) {
        m_stored->removeAll(*number);
    }
    emit groupsListed(*m_stored, true);
}

void GroupStore::forgetStored() {
    if (!m_stored) return;
    m_stored->clear();
    emit groupsListed(*m_stored, true);
}

void GroupStore::refreshListing() {
    m_listingWanted = !list();
}

void GroupStore::listWhenFree() {
    if (m_listingWanted && m_mode.allows(ArmModes::Command::ListGroups)) refreshListing();
}

void GroupStore::portClosed() {
    m_listingWanted = false;
    const bool known = m_stored.has_value();
    m_stored.reset();
    if (known) emit groupsListed({}, false);
}

// ---- playing a stored group ----

bool GroupStore::run(const QString &name) {
    if (!m_mode.allows(ArmModes::Command::RunGroup) || !m_link.isOpen()) return false;
    // A group playing before is stopped by the controller when this one starts.
    const int groupRun = ++m_groupRuns;
    m_playing = true;
    if (m_listings.load() > 0) {
        // Typed into a listing, its echo and first markers would be read as the listing's:
        // it goes out once the listing is read, unless a stop came first.
        m_worker.put({ArmTask::Kind::RunGroup, [this, name, groupRun] {
                          if (groupRun != m_groupRuns.load()) return;
                          const QString statement = Statements::runActionGroup(name);
                          if (!m_worker.prompt().answering()) {
                              // A silent controller: typed once it answers again, as any.
                              m_worker.type(statement);
                              m_worker.put({ArmTask::Kind::RunGroup, [this, name, groupRun] {
                                                readRunAnswer(name, groupRun);
                                            }});
                              return;
                          }
                          try {
                              m_worker.serial().write(statement);
                          } catch (const std::exception &error) { // the port went
                              Console::printLine(QString::fromUtf8(error.what()));
                              return;
                          }
                          readRunAnswer(name, groupRun);
                      }});
        emit started();
        return true;
    }
    m_worker.type(Statements::runActionGroup(name));
    emit started();
    m_worker.put(
        {ArmTask::Kind::RunGroup, [this, name, groupRun] { readRunAnswer(name, groupRun); }});
    return true;
}

bool GroupStore::stop() {
    if (!m_mode.allows(ArmModes::Command::StopGroup)) return false;
    m_link.write(Statements::stopActionGroup());
    forget();
    emit stopped();
    return true;
}

void GroupStore::forget() {
    ++m_groupRuns;
    m_playing = false;
}

void GroupStore::applyEnd(int groupRun) {
    if (groupRun != m_groupRuns.load() || !m_playing) return;
    m_playing = false;
    if (m_link.isOpen()) emit ended();
}

// The group plays in the background on the controller; its answer is the prompt at once, or a
// Traceback when no group of that name is stored. An answer that does not come says nothing,
// and the group is not followed: where it ends is then read before the next jog only.
void GroupStore::readRunAnswer(const QString &name, int groupRun) {
    m_followedGroup = 0;
    if (!m_worker.serial().isOpen()) return;
    try {
        const QString statement = Statements::runActionGroup(name);
        QString received;
        const Answer answer =
            m_worker.prompt().answerOf(statement, PromptExchange::kAnswerMs, &received);
        if (!answer.answered()) return;
        if (answer.failed()) {
            QMetaObject::invokeMethod(
                this, [this, name] { emit groupNotStored(name); }, Qt::QueuedConnection);
            return;
        }
        // What came after the statement's echo is this group's: a short group may have ended
        // even before its prompt. Markers before the echo were a group played earlier.
        const QString echo = statement + QStringLiteral("\r\n");
        const int at = received.indexOf(echo);
        const QString after = at < 0 ? QString() : received.mid(at + echo.size());
        m_markers.reset();
        if (report(m_markers.feedProgress(after.toUtf8()), name, groupRun)) return;
        m_followedGroup = groupRun;
        m_followedName = name;
    } catch (const std::exception &error) {
        // The port closed or vanished: its loss is reported on its own.
        Console::printLine(QString::fromUtf8(error.what()));
    }
}

bool GroupStore::followingGroup() const {
    return m_followedGroup != 0 && m_followedGroup == m_groupRuns.load();
}

void GroupStore::watch(const QByteArray &bytes) {
    if (m_followedGroup == 0) return;
    if (!followingGroup()) { // stopped, replaced by another run, or the port closed
        m_followedGroup = 0;
        return;
    }
    if (report(m_markers.feedProgress(bytes), m_followedName, m_followedGroup)) m_followedGroup = 0;
}

bool GroupStore::report(const QVector<MarkerWatch::Progress> &progress, const QString &name,
                        int groupRun) {
    for (const MarkerWatch::Progress &seen : progress) {
        const bool refused = seen.kind == MarkerWatch::Progress::Kind::Refused;
        if (!refused && seen.marker == kEndMarker) {
            QMetaObject::invokeMethod(
                this, [this, groupRun] { applyEnd(groupRun); }, Qt::QueuedConnection);
            return true;
        }
        if (const std::optional<int> row = Replies::markerRow(seen.marker))
            QMetaObject::invokeMethod(
                this,
                [this, name, row = *row, groupRun, refused] {
                    // Read just before the group was stopped or replaced: dropped.
                    if (groupRun != m_groupRuns.load() || !m_playing) return;
                    if (refused)
                        emit rowRefused(name, row);
                    else
                        emit markerSeen(name, row);
                },
                Qt::QueuedConnection);
    }
    return false;
}

bool GroupStore::readWhileFollowing() {
    if (!followingGroup()) return false;
    try {
        // The watch sees what is read here as it sees every read.
        const QByteArray bytes = m_worker.serial().readSome(0);
        if (!bytes.isEmpty()) Console::printLine(Replies::decodeLossy(bytes));
    } catch (const std::exception &) {
        // The port closed or vanished: its loss is reported on its own; the follow ends.
        m_followedGroup = 0;
    }
    return true;
}
