// What the window keeps between runs (language, step, place, last port, folder, recent files),
// the file it is showing in the title bar, Save As, the help and the demo arm.
#include "MainWindow.h"

#include "ActionDocument.h"
#include "ComboBox.h"
#include "DemoArm.h"
#include "HelpDialog.h"
#include "ImagButton.h"
#include "JogController.h"
#include "LanguageTool.h"
#include "SettingsController.h"
#include "ToastTip.h"
#include "ToolkitLanguage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {
// Pixel width of the drop-down strip laid over the Open button's right edge.
constexpr int kRecentButtonWidth = 24;
} // namespace

// Creates the settings and toolkit language first, since everything below reads them; it uses the
// language combo, step buttons, jog, Open button, title widget and port combo, so those must
// already exist.
void MainWindow::initRemembered() {
    m_settings = std::make_unique<SettingsController>();
    m_toolkitLanguage = std::make_unique<ToolkitLanguage>();
    Settings &settings = m_settings->settings();

    const QString code = settings.language();
    // The combo moves only when the stored code differs: "cn" picks index 0, any other code index
    // 1. The toolkit then follows language() either way.
    if (!code.isEmpty() && code != language())
        lanCombox->setCurrentIndex(code == QLatin1String("cn") ? 0 : 1);
    m_toolkitLanguage->use(language());

    // The default position comes from the jog step: a step of 4 gives position 4 / 2 - 1 = 1.
    const int step = settings.stepPosition(stepBtns.size(), m_jog->step() / 2 - 1);
    stepChoose(step);

    // A maximised window goes back to its normal place when it is made smaller again.
    const SettingsController::WindowPlace place = m_settings->placeWithin(screenArea());
    if (place.normal.isValid()) setGeometry(place.normal);
    // The normal place is set before maximising, because maxsizeChange keeps the current geometry
    // as the one to go back to.
    if (place.maximized) maxsizeChange();

    // The recent files hang from a narrow drop-down on the Open button's right edge.
    auto *recentBtn = new QToolButton(openFileBtn);
    recentBtn->setObjectName(QStringLiteral("recentBtn"));
    recentBtn->setArrowType(Qt::DownArrow);
    recentBtn->setAutoRaise(true);
    recentBtn->setPopupMode(QToolButton::InstantPopup);
    recentBtn->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"
                                            "QToolButton::menu-indicator{image:none;}"));
    // Sized from the Open button as it is at this moment.
    recentBtn->setGeometry(openFileBtn->width() - kRecentButtonWidth, 0, kRecentButtonWidth,
                           openFileBtn->height());
    m_recentMenu = new QMenu(recentBtn);
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    recentBtn->setMenu(m_recentMenu);
    // Rebuilt each time it opens, so the list and its language are current; filled once now so it
    // has entries before the first showing.
    connect(m_recentMenu, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    fillRecentMenu();

    auto *saveAs = new QAction(this);
    saveAs->setObjectName(QStringLiteral("saveAsAction"));
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveAs, &QAction::triggered, this, &MainWindow::saveAsClick);
    auto *save = new QAction(this);
    save->setObjectName(QStringLiteral("saveAction"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, &MainWindow::saveFileClick);
    auto *help = new QAction(this);
    help->setObjectName(QStringLiteral("helpAction"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, &MainWindow::showHelp);
    // Added to the window so the keys work wherever the focus is inside it.
    addActions({saveAs, save, help});

    connect(&group(), &ActionGroup::pathChanged, this, &MainWindow::updateTitle);
    connect(&document().undoStack(), &QUndoStack::cleanChanged, this, &MainWindow::updateTitle);
    updateTitle();

    // The script comes from the resource folder; the demo's files go in "demo-arm" under tempPath.
    m_demo = new DemoArm(DemoArm::scriptIn(LanguageTool::resource_path(QStringLiteral("."))),
                         QDir(tempPath).absoluteFilePath(QStringLiteral("demo-arm")), this);
    connect(m_demo, &DemoArm::ready, this, &MainWindow::demoArmReady);
    connect(m_demo, &DemoArm::failed, this, [this](const QString &reason) {
        // A failed demo leaves no port chosen.
        comCombox->setCurrentIndex(-1);
        toolTip->showText(QStringLiteral("error"),
                          LanguageTool::fill(translated("demo_arm_failed"), reason));
    });

    pickLastPort();
    // Last, so a problem met while loading any setting above is shown.
    tellSettingsProblem();
}

void MainWindow::tellSettingsProblem() {
    const QString problem = m_settings->settings().takeProblem();
    // Nothing is shown while no problem is pending.
    if (!problem.isEmpty())
        toolTip->showText(QStringLiteral("error"),
                          LanguageTool::fill(translated("settings_problem"), problem));
}

void MainWindow::rememberFile(const QString &path) {
    m_settings->fileUsed(path);
    tellSettingsProblem();
}

void MainWindow::fillRecentMenu() {
    m_recentMenu->clear();
    m_recentMenu->setTitle(translated("recent_files"));
    // A popup menu shows no title of its own: the list says what it is in a heading.
    QAction *heading = m_recentMenu->addAction(translated("recent_files"));
    heading->setEnabled(false);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_recentMenu->addSeparator();
    const QStringList files = m_settings->settings().recentFiles();
    // An empty list still shows a disabled line, so the menu never opens blank.
    if (files.isEmpty()) m_recentMenu->addAction(translated("recent_none"))->setEnabled(false);
    // Files of the same name in different folders are told apart by their folder.
    QHash<QString, int> sameName;
    // Names are counted first: with two "a.rob" in different folders, both read "a.rob (folder)",
    // while a single "b.rob" keeps its bare name.
    for (const QString &path : files)
        ++sameName[QFileInfo(path).fileName()];
    for (const QString &path : files) {
        const QFileInfo info(path);
        const QString label = sameName.value(info.fileName()) > 1
                                  ? QStringLiteral("%1 (%2)").arg(
                                        info.fileName(), QDir::toNativeSeparators(info.path()))
                                  : info.fileName();
        QAction *entry = m_recentMenu->addAction(label);
        entry->setToolTip(QDir::toNativeSeparators(path));
        entry->setData(path);
        // The path is captured by value, so each entry opens its own file even after the menu is
        // rebuilt.
        connect(entry, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    m_recentMenu->setToolTipsVisible(true);
}

void MainWindow::openRecent(const QString &path) {
    if (refused(ArmModes::Command::Open)) return;
    // A file that has gone is dropped from the list and reported, without asking about unsaved
    // changes.
    if (!QFileInfo(path).isFile()) {
        m_settings->settings().removeRecentFile(path);
        toolTip->showText(
            QStringLiteral("error"),
            LanguageTool::fill(translated("recent_gone"), QDir::toNativeSeparators(path)));
        tellSettingsProblem();
        return;
    }
    // The discard question comes only once the file is known to exist.
    if (!mayDiscardChanges()) return;
    openPath(path, false);
}

void MainWindow::updateTitle() {
    const QString name = QFileInfo(group().path()).fileName();
    QString title = QStringLiteral("Kestro " KESTRO_VERSION);
    if (!name.isEmpty()) title += QStringLiteral(" - ") + name;
    const bool unsaved = document().unsaved();
    // The asterisk goes on the drawn title label; the platform title uses "[*]", which
    // setWindowModified shows or hides: "a.rob[*] - Kestro" reads "a.rob* - Kestro" while unsaved.
    titleLabel->setText(unsaved ? title + QLatin1Char('*') : title);
    // The platform's own convention, for the task bar.
    setWindowTitle(name.isEmpty() ? QStringLiteral("Kestro[*]")
                                  : name + QStringLiteral("[*] - Kestro"));
    setWindowModified(unsaved);
    // The help button's tip is refreshed with each title update.
    if (auto *help = titleWidget->findChild<QPushButton *>(QStringLiteral("helpBtn")))
        help->setToolTip(translated("help_tip"));
}

void MainWindow::saveAsClick() {
    if (refused(ArmModes::Command::Save)) return;
    saveToFile(true);
}

void MainWindow::showHelp() {
    // Modal and on the stack: it is gone when exec returns.
    HelpDialog help(this);
    help.setTexts(translated("help_title"), translated("help_body"));
    help.exec();
}

void MainWindow::pickLastPort() {
    const QString last = m_settings->settings().lastPort();
    // Nothing happens without a stored port or while the arm is already open.
    if (last.isEmpty() || m_arm->isOpen()) return;
    showSerialPort();
    const int index = comCombox->findText(last);
    // The name must also fall inside serialComList, so an entry in the combo beyond that list is
    // skipped.
    if (index < 0 || index >= serialComList.size()) return;
    // Shown, not opened: the user connects by choosing it.
    isComUpdating = true;
    comCombox->setCurrentIndex(index);
    isComUpdating = false;
    toolTip->showText(QStringLiteral("info"), LanguageTool::fill(translated("last_port"), last));
}

void MainWindow::startDemoArm() {
    // Returns only when the demo runs and the arm is open; a running demo with the port closed is
    // started again.
    if (m_demo->isRunning() && m_arm->isOpen()) return;
    toolTip->showText(QStringLiteral("info"), translated("demo_arm_starting"));
    m_demo->start();
}

void MainWindow::demoArmReady(const QString &location) {
    // A ready notice after the arm has opened is ignored.
    if (m_arm->isOpen()) return;
    // No device name: its port lives in a folder of its own, away from the port check, and
    // goes only with the arm itself.
    const QString error = m_arm->open(location, QString());
    if (!error.isEmpty()) {
        // On failure no port stays chosen and the error is shown without the permission hint.
        comCombox->setCurrentIndex(-1);
        showOpenError(error, false);
        return;
    }
    connectStatusImgShow(true);
    // The labels show the arm's working position once connected.
    const ArmPosition at = m_arm->motion().working();
    showPositionLabels(at.x, at.y, at.z);
}

void MainWindow::showOpenError(const QString &error, bool permissionDenied) {
    QString text = LanguageTool::fill(translated("serial_erro_tip"), error);
    // The permission hint follows the error after a blank line.
    if (permissionDenied) text += QStringLiteral("\n\n") + translated("serial_permission");
    dialogs().information(this, translated("serial_erro"), text);
}
