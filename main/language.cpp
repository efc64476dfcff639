// The language switch: relabels every standing control from the chosen language table.
#include "MainWindow.h"

#include "RecordingController.h"

#include "ControlButton.h"
#include "ControlView.h"
#include "ImagButton.h"
#include "LanguageTool.h"
#include "SettingsController.h"
#include "ToastTip.h"
#include "ToolkitLanguage.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Codes with static storage, so the worker can read the current one without a lock.
constexpr const char *kChinese = "cn";
constexpr const char *kEnglish = "en";

// A text shown from the table of language from, in the other language; empty when it is no
// text of that table (a filled-in text, or one of the fixed ones).
QString inOtherLanguage(const QString &text, const QString &from) {
    // The code "cn" picks the Chinese table as the source; any other code, "en" included, is read
    // as English, and the other table becomes the target.
    const bool fromChinese = from == QLatin1String(kChinese);
    const LanguageTool::Table &source = fromChinese ? LanguageTool::cnList : LanguageTool::enList;
    const LanguageTool::Table &target = fromChinese ? LanguageTool::enList : LanguageTool::cnList;
    // An empty text returns empty before the scan, so it is never looked up as a table value.
    if (text.isEmpty()) return {};
    // The scan goes by value and stops at the first entry whose text equals the shown one. The
    // result is the target table's text under that entry's key. If two keys share one text, the
    // first in table order decides.
    for (auto it = source.constBegin(); it != source.constEnd(); ++it)
        if (it.value() == text) return target.value(it.key());
    return {};
}
} // namespace

void MainWindow::setLanguageCode(bool chinese) {
    // Only one of the two static constants is ever stored, never a pointer to a temporary string.
    lan = chinese ? kChinese : kEnglish;
}

void MainWindow::languageChange(int index) {
    // Taken before the switch: the reverse lookups below must search the table the shown texts
    // came from.
    const QString before = language();
    // Item 0 of lanCombox is "简体", so index 0 means Chinese and any other index means English.
    setLanguageCode(index == 0);
    changeLanguage();
    // What shows at this moment and was not built from a key follows too.
    const QString status = inOtherLanguage(xyzSetStatusLabel->text(), before);
    if (!status.isEmpty()) xyzSetStatusLabel->setText(status);
    // Only a notice on screen is translated. adjustSize lets the tip follow the new text length,
    // which differs between the languages.
    if (toolTip->isShow) {
        const QString notice = inOtherLanguage(toolTip->tipLabel->text(), before);
        if (!notice.isEmpty()) {
            toolTip->tipLabel->setText(notice);
            toolTip->adjustSize();
        }
    }
    // Before the settings exist the box only shows the language the window started in.
    if (!m_settings) return;
    // These steps hand the new code to the toolkit, write it into the settings, report any
    // settings problem and then refresh the title, in that order.
    m_toolkitLanguage->use(language());
    m_settings->settings().setLanguage(language());
    tellSettingsProblem();
    updateTitle();
}

// Each keyed control is set from translated() for the current code. Fixed marks such as "Z+", "X"
// or "Index" are not touched here.
void MainWindow::changeLanguage() {
    controlLabel->setText(translated("xyz_control"));
    valueLabel->setText(translated("cur_pos"));
    stepLabel->setText(translated("step"));
    nozzleLabel->setText(translated("nozzle_control"));
    leftLabel->setText(translated("turn_left"));
    rightLabel->setText(translated("turn_right"));
    // The text follows the suction state at this moment, so relabelling never shows the opposite
    // action.
    suckUpBtn->setText(m_arm->motion().suctionOn() ? translated("click_release")
                                                   : translated("click_suck"));
    manualBtn->setText(translated("manual"));
    readAngleBtn->setText(translated("read_angle"));
    m_recording->relabel();
    actionTimeLabel->setText(translated("action_time"));
    totalTimeLabel1->setText(translated("total_duration"));
    addActionBtn->setText(translated("add_action"));
    deleteActionBtn->setText(translated("delete_action"));
    updateActionBtn->setText(translated("update_action"));
    insertActionBtn->setText(translated("insert_action"));
    runOnlineLabel->setText(translated("run_online"));
    loopLabel->setText(translated("loop"));
    openFileBtn->setText(translated("open_action"));
    saveFileBtn->setText(translated("save_action"));
    integFileBtn->setText(translated("integrate_action"));
    actionLabel->setText(translated("action_group"));
    downloadBtn->setText(translated("download"));
    eraseSingleBtn->setText(translated("single_erase"));
    eraseAllBtn->setText(translated("all_erase"));
    runBtn->setText(translated("run_action"));
    stopBtn->setText(translated("stop"));
    saveTipLabel->setText(translated("save_file_tips"));
    // The label sits in saveTipWidget outside any layout and is moved by the animation, so it must
    // size itself to its new text.
    saveTipLabel->adjustSize();

    controlView->setResetText(translated("reset"));
    // One text per column, in column order. The marker column stays blank, and "Index" and the
    // axis letters stay the same in both languages.
    group().setHeaderTexts({QString(), QStringLiteral("Index"), translated("duration_ms"),
                            QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                            translated("nozzle_angle"), translated("nozzle_status")});
    relabelKeyTips();
    relabelWorkspace();
}

// Jog buttons get the "hold" template because they act while pressed. The centre and step buttons
// get the one-press template.
void MainWindow::relabelKeyTips() {
    const QString hold = translated("key_tip_hold");
    controlView->upBtn->setToolTip(LanguageTool::fill(hold, translated("key_up")));
    controlView->downBtn->setToolTip(LanguageTool::fill(hold, translated("key_down")));
    controlView->leftBtn->setToolTip(LanguageTool::fill(hold, translated("key_left")));
    controlView->rightBtn->setToolTip(LanguageTool::fill(hold, translated("key_right")));
    zAddBtn->setToolTip(LanguageTool::fill(hold, translated("key_page_up")));
    zMinusBtn->setToolTip(LanguageTool::fill(hold, translated("key_page_down")));
    const QString once = translated("key_tip");
    controlView->centerBtn->setToolTip(LanguageTool::fill(once, translated("key_home")));
    // Step buttons are numbered from 1, so the button at position 0 gets the tip for key "1" and
    // the one at position 4 gets key "5".
    for (int position = 0; position < stepBtns.size(); ++position)
        stepBtns.at(position)->setToolTip(LanguageTool::fill(once, QString::number(position + 1)));
}
