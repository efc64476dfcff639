/*
 * Writes the table to a file under temp/ and uploads it to the controller under the same name. The
 * upload uses the worker's prompt and stop signal, the transfer's cancel flag, and the caller's
 * progress callback. Any failure to write the file is returned as a failed result before anything
 * is sent.
 */
#include "TableUpload.h"

#include "ActionFile.h"
#include "ArmWorker.h"
#include "SerialLink.h"
#include "Transfer.h"

#include <QDir>

namespace {
const QString kTempPath = QStringLiteral("temp");
}

TransferResult TableUpload::store(ArmWorker &worker, const QVector<ActionInfo> &actions,
                                  const QString &fileName, const Transfer &transfer,
                                  const FileTransfer::Progress &progress) {
    // Checked before any file is written, so a closed port leaves temp/ unchanged.
    if (!worker.serial().isOpen())
        return TransferResult::failed(QStringLiteral("the port is not open"));
    QDir().mkpath(kTempPath);
    const QString path = kTempPath + QLatin1Char('/') + fileName;
    const QString error = ActionFile::saveAtomically(path, ActionFile::write(actions));
    if (!error.isEmpty())
        return TransferResult::failed(QStringLiteral("cannot write %1: %2").arg(path, error));
    FileTransfer upload(worker.prompt(), worker.stopSignal());
    // Sharing the transfer's cancel flag lets a cancel from the interface thread stop this upload
    // mid-way.
    upload.setCancel(transfer.cancelFlag());
    upload.setProgress(progress);
    upload.setFileAnswerMs(worker.fileAnswerMs());
    return upload.upload(path, fileName);
}
