// The language switch: relabels every standing control from the chosen language table.
#include "MainWindow.h"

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
    const bool fromChinese = from == QLatin1String(kChinese);
    const LanguageTool::Table &source = fromChinese ? LanguageTool::cnList : LanguageTool::enList;
    const LanguageTool::Table &target = fromChinese ? LanguageTool::enList : LanguageTool::cnList;
    if (text.isEmpty()) return {};
    for (auto it = source.constBegin(); it != source.constEnd(); ++it)
        if (it.value() == text) return target.value(it.key());
    return {};
}
} // namespace

void MainWindow::setLanguageCode(bool chinese) {
    lan = chinese ? kChinese : kEnglish;
}

void MainWindow::languageChange(int index) {
    const QString before = language();
    setLanguageCode(index == 0);
    changeLanguage();
    // What shows at this moment and was not built from a key follows too.
    const QString status = inOtherLanguage(xyzSetStatusLabel->text(), before);
    if (!status.isEmpty()) xyzSetStatusLabel->setText(status);
    if (toolTip->isShow) {
        const QString notice = inOtherLanguage(toolTip->tipLabel->text(), before);
        if (!notice.isEmpty()) {
            toolTip->tipLabel->setText(notice);
            toolTip->adjustSize();
        }
    }
    // Before the settings exist the box only shows the language the window started in.
    if (!m_settings) return;
    m_toolkitLanguage->use(language());
    m_settings->settings().setLanguage(language());
    tellSettingsProblem();
    updateTitle();
}

void MainWindow::changeLanguage() {
    controlLabel->setText(_translate("xyz_control"));
    valueLabel->setText(_translate("cur_pos"));
    stepLabel->setText(_translate("step"));
    nozzleLabel->setText(_translate("nozzle_control"));
    leftLabel->setText(_translate("turn_left"));
    rightLabel->setText(_translate("turn_right"));
    suckUpBtn->setText(suck ? _translate("click_release") : _translate("click_suck"));
    manualBtn->setText(_translate("manual"));
    readAngleBtn->setText(_translate("read_angle"));
    recordBtn->setText(_translate(m_arm->recording() ? "stop_record" : "record"));
    actionTimeLabel->setText(_translate("action_time"));
    totalTimeLabel1->setText(_translate("total_duration"));
    addActionBtn->setText(_translate("add_action"));
    deleteActionBtn->setText(_translate("delete_action"));
    updateActionBtn->setText(_translate("update_action"));
    insertActionBtn->setText(_translate("insert_action"));
    runOnlineLabel->setText(_translate("run_online"));
    loopLabel->setText(_translate("loop"));
    openFileBtn->setText(_translate("open_action"));
    saveFileBtn->setText(_translate("save_action"));
    integFileBtn->setText(_translate("integrate_action"));
    actionLabel->setText(_translate("action_group"));
    downloadBtn->setText(_translate("download"));
    eraseSingleBtn->setText(_translate("single_erase"));
    eraseAllBtn->setText(_translate("all_erase"));
    runBtn->setText(_translate("run_action"));
    stopBtn->setText(_translate("stop"));
    saveTipLabel->setText(_translate("save_file_tips"));
    saveTipLabel->adjustSize();

    controlView->setLanguage(language());
    group().setHeaderTexts({QString(), QStringLiteral("Index"), _translate("duration_ms"),
                            QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                            _translate("nozzle_angle"), _translate("nozzle_status")});
    relabelKeyTips();
    relabelWorkspace();
}

void MainWindow::relabelKeyTips() {
    const QString hold = _translate("key_tip_hold");
    controlView->upBtn->setToolTip(LanguageTool::fill(hold, _translate("key_up")));
    controlView->downBtn->setToolTip(LanguageTool::fill(hold, _translate("key_down")));
    controlView->leftBtn->setToolTip(LanguageTool::fill(hold, _translate("key_left")));
    controlView->rightBtn->setToolTip(LanguageTool::fill(hold, _translate("key_right")));
    zAddBtn->setToolTip(LanguageTool::fill(hold, _translate("key_page_up")));
    zMinusBtn->setToolTip(LanguageTool::fill(hold, _translate("key_page_down")));
    const QString once = _translate("key_tip");
    controlView->centerBtn->setToolTip(LanguageTool::fill(once, _translate("key_home")));
    for (int position = 0; position < stepBtns.size(); ++position)
        stepBtns.at(position)->setToolTip(LanguageTool::fill(once, QString::number(position + 1)));
}
