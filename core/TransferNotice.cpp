/*
 * Maps how a transfer ended to the notice key shown, whether it is good news, and whether it names
 * the group; the order of the checks decides which key wins when several fields are set.
 */
#include "TransferNotice.h"

using Failure = TransferResult::Failure;
using Silence = TransferResult::Silence;

TransferNotice TransferNotice::ofDownload(const TransferResult &result) {
    // A late reply that still stored the group is good news, but it is told as late.
    if (result)
        return result.silence == Silence::None ? TransferNotice{"download_success", true, false}
                                               : TransferNotice{"download_late_stored", true, true};
    // Cancellation wins over every other fault, and an unknown outcome after silence wins over a
    // part left stored.
    if (result.failure == Failure::Cancelled) return {"download_cancelled", false, false};
    if (result.silence == Silence::NotKnown) return {"download_late_unknown", false, true};
    if (result.failure == Failure::PartLeft) return {"download_fail_partial", false, false};
    if (result.silence == Silence::LookedUp) return {"download_late_kept", false, true};
    switch (result.failure) {
    case Failure::NotStored:
        return {"download_fail_not_stored", false, false};
    case Failure::Mismatch:
        return {"download_fail_verify", false, false};
    default:
        return {"download_fail", false, false};
    }
}

TransferNotice TransferNotice::ofRunUpload(const TransferResult &result) {
    // The user stopped the run before it started: no group number is involved.
    if (!result && result.failure == Failure::Cancelled) return {"runonline_stop", false, false};
    if (!result && result.silence != Silence::None) return {"runonline_unanswered", false, false};
    // Everything else reads as a download, but a run notice never names the group.
    const TransferNotice download = ofDownload(result);
    return {download.key, download.success, false};
}

TransferNotice TransferNotice::ofErase(const TransferResult &result, bool all) {
    if (result) {
        // A late but completed erase uses one key, whether all files or one were erased.
        if (result.silence != Silence::None) return {"erase_late_done", true, false};
        return {all ? "delete_all_file_success" : "delete_file_success", true, false};
    }
    if (result.silence == Silence::NotKnown) return {"erase_late_unknown", false, false};
    if (result.silence == Silence::LookedUp) return {"erase_late_kept", false, false};
    return {"delete_file_fail", false, false};
}
