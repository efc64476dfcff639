#pragma once

#include "ActionInfo.h"
#include "FileTransfer.h"

#include <QVector>
#include <functional>

class ArmWorker;
class Transfer;

// The table stored on the controller as a file: written to temp/ under that name (the copy
// stays there for a look), then uploaded, verified and renamed by FileTransfer, with the
// transfer's cancel. Worker thread.
namespace TableUpload {
TransferResult store(ArmWorker &worker, const QVector<ActionInfo> &actions, const QString &fileName,
                     const Transfer &transfer, const FileTransfer::Progress &progress);
}
