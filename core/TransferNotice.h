#pragma once

#include "FileTransfer.h"

// What the user is told when a transfer ends: the language key of the notice, whether it is
// good news, and whether its "{}" takes the group's number. It says only what is known: a
// controller that answered late is told as such, with what the listing showed afterwards.
struct TransferNotice {
    const char *key;
    bool success;
    bool namesGroup;

    static TransferNotice ofDownload(const TransferResult &result);
    static TransferNotice ofRunUpload(const TransferResult &result);
    static TransferNotice ofErase(const TransferResult &result, bool all);
};
