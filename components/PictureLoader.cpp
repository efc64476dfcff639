#include "PictureLoader.h"

#include "Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QVector>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Images = QVector<QImage>;

// Every picture in the file, in the file's order; empty when it cannot be read. The format is
// named and never guessed: guessing asks every installed image plugin, which loads them all.
Images decodeFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const bool ico =
        QFileInfo(path).suffix().compare(QLatin1String("ico"), Qt::CaseInsensitive) == 0;
    const QByteArray format = ico ? "ico" : "png";
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    Images images;
    for (;;) {
        QImage image = reader.read();
        if (image.isNull()) break;
        images.append(std::move(image));
        if (!reader.jumpToNextImage()) break;
    }
    return images;
}

// The absolute path of a picture, so a later change of the working folder (tests do that)
// never finds a picture of another folder.
QString absolutePath(const QString &name) {
    return QDir::current().absoluteFilePath(picturePath(name));
}

class AheadDecoder {
public:
    ~AheadDecoder() { finish(); }

    void start(const QStringList &names, QImage::Format alphaFormat) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread.joinable()) return;
        m_alphaFormat = alphaFormat;
        for (const QString &name : names) {
            const QString path = absolutePath(name);
            if (m_entries.contains(path)) continue;
            m_entries.insert(path, Entry());
            m_order.append(path);
        }
        m_thread = std::thread([this] { run(); });
    }

    void finish() {
        if (m_thread.joinable()) m_thread.join();
    }

    // Hands over the pictures at path when they were listed ahead, decoded by whichever thread
    // got there first; each is handed over once. False when path was not listed or was
    // handed over already.
    bool take(const QString &path, Images *images) {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto entry = m_entries.find(path);
        if (entry == m_entries.end() || entry->state == State::Taken) return false;
        if (entry->state == State::Waiting) {
            entry->state = State::Decoding;
            lock.unlock();
            *images = prepared(decodeFile(path));
            lock.lock();
            m_entries[path].state = State::Taken;
            return true;
        }
        m_done.wait(lock, [&] { return m_entries.value(path).state == State::Done; });
        entry = m_entries.find(path);
        *images = std::move(entry->images);
        entry->images.clear();
        entry->state = State::Taken;
        return true;
    }

private:
    enum class State { Waiting, Decoding, Done, Taken };
    struct Entry {
        State state = State::Waiting;
        Images images;
    };

    void run() {
        for (const QString &path : qAsConst(m_order)) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto entry = m_entries.find(path);
                if (entry->state != State::Waiting) continue; // the interface thread has it
                entry->state = State::Decoding;
            }
            Images decoded = prepared(decodeFile(path));
            std::lock_guard<std::mutex> lock(m_mutex);
            auto entry = m_entries.find(path);
            entry->images = std::move(decoded);
            entry->state = State::Done;
            m_done.notify_all();
        }
    }

    // Converted here, off the interface thread, to the form a pixmap with transparency takes
    // on this screen; QPixmap::fromImage then adopts the pixels as they are. For an opaque
    // picture the premultiplied pixels are the same as the plain ones.
    Images prepared(Images images) const {
        for (QImage &image : images)
            if (image.format() == QImage::Format_ARGB32 &&
                m_alphaFormat == QImage::Format_ARGB32_Premultiplied)
                image = std::move(image).convertToFormat(m_alphaFormat);
        return images;
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    QHash<QString, Entry> m_entries; // by absolute path
    QStringList m_order;             // written before the thread starts, then only read
    QImage::Format m_alphaFormat = QImage::Format_Invalid;
    std::thread m_thread;
};

AheadDecoder &aheadDecoder() {
    static AheadDecoder decoder;
    return decoder;
}

// Pictures decoded ahead, once converted for display; interface thread only. The program's
// own pictures do not change while it runs.
QHash<QString, QVector<QPixmap>> &keptPixmaps() {
    static QHash<QString, QVector<QPixmap>> kept;
    return kept;
}

QVector<QPixmap> pixmaps(const QString &name) {
    const QString path = absolutePath(name);
    const auto kept = keptPixmaps().constFind(path);
    if (kept != keptPixmaps().constEnd()) return *kept;
    Images images;
    const bool ahead = aheadDecoder().take(path, &images);
    if (!ahead) images = decodeFile(path);
    QVector<QPixmap> converted;
    for (QImage &image : images)
        converted.append(QPixmap::fromImage(std::move(image)));
    if (ahead) keptPixmaps().insert(path, converted);
    return converted;
}

} // namespace

namespace PictureLoader {

void decodeAhead(const QStringList &names) {
    // The pixel format a pixmap with transparency takes on this screen.
    QPixmap probe(1, 1);
    probe.fill(Qt::transparent);
    aheadDecoder().start(names, probe.toImage().format());
}

void finishDecoding() {
    aheadDecoder().finish();
}

QPixmap pixmap(const QString &name) {
    const QVector<QPixmap> found = pixmaps(name);
    return found.isEmpty() ? QPixmap() : found.first();
}

QIcon icon(const QString &name) {
    QIcon icon;
    for (const QPixmap &pixmap : pixmaps(name))
        icon.addPixmap(pixmap);
    return icon;
}

} // namespace PictureLoader
