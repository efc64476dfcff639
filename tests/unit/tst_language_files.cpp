#include "LanguageTool.h"
#include "TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

// Checks the two language files shipped with the program: well formed, twins in their keys,
// and holding every text the program asks for.
class TestLanguageFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void file_isStrictUtf8ObjectOfTexts_data();
    void file_isStrictUtf8ObjectOfTexts();
    void files_holdSameKeysInSameOrder();
    void braces_onlyAsOnePlaceholderWhereFilled_data();
    void braces_onlyAsOnePlaceholderWhereFilled();
    void keyInUse_hasTextInBothLanguages_data();
    void keyInUse_hasTextInBothLanguages();

private:
    static QByteArray readSource(const QString &relative);
    static QStringList keysInFileOrder(const QByteArray &bytes);

    LanguageTool::Table m_tables[2]; // cn, en, loaded by the program's own loader
};

namespace {

const char *const kCodes[] = {"cn", "en"};

// The texts whose "{}" the program fills with a value when it shows them.
const QStringList kPlaceholderKeys = {
    QStringLiteral("serial_erro_tip"),
    QStringLiteral("delete_file_tip"),
    QStringLiteral("no_arm_answers"),
    QStringLiteral("open_file_fail"),
    QStringLiteral("save_file_fail"),
    QStringLiteral("cell_invalid"),
    QStringLiteral("cell_time_invalid"),
    QStringLiteral("cell_angle_invalid"),
    QStringLiteral("cell_suction_invalid"),
    QStringLiteral("undo_named"),
    QStringLiteral("redo_named"),
    QStringLiteral("recovery_text"),
    QStringLiteral("recovery_damaged_text"),
    QStringLiteral("settings_problem"),
    QStringLiteral("last_port"),
    QStringLiteral("recent_gone"),
    QStringLiteral("demo_arm_failed"),
    QStringLiteral("action_group_name"),
    QStringLiteral("key_tip"),
    QStringLiteral("key_tip_hold"),
    QStringLiteral("view_grid"),
    QStringLiteral("autosave_failed"),
    QStringLiteral("recovery_rows"),
    QStringLiteral("recovery_changed"),
    QStringLiteral("run_group_not_stored"),
    QStringLiteral("group_holds_nothing"),
    QStringLiteral("group_playing"),
    QStringLiteral("transfer_progress"),
    QStringLiteral("transfer_left"),
    QStringLiteral("run_row"),
    QStringLiteral("run_pass"),
    QStringLiteral("view_warning_row"),
    QStringLiteral("view_refused_row"),
    QStringLiteral("view_seconds"),
    QStringLiteral("view_play_row"),
    QStringLiteral("cli_unknown_option"),
    QStringLiteral("cli_more_than_one_file"),
    QStringLiteral("jog_name"),
    QStringLiteral("step_name"),
    QStringLiteral("download_late_stored"),
    QStringLiteral("download_late_kept"),
    QStringLiteral("download_late_unknown"),
    QStringLiteral("console_interrupted"),
};

// Every key the program needs: the standing controls' texts in the order the language switch
// sets them, then the texts handlers look up when they show them, then the file and table
// error notices.
const QStringList kRequiredKeys = {
    // standing controls
    "xyz_control", "cur_pos", "step", "nozzle_control", "turn_left", "turn_right", "click_suck",
    "click_release", "manual", "read_angle", "action_time", "total_duration", "add_action",
    "delete_action", "update_action", "insert_action", "run_online", "loop", "open_action",
    "save_action", "integrate_action", "action_group", "download", "single_erase", "all_erase",
    "run_action", "stop", "save_file_tips", "duration_ms", "nozzle_angle", "nozzle_status",
    // notices, boxes, dialog captions, status texts
    "connect_first", "set_success", "pos_exceeded", "pos_set_fail", "read_angle_fail",
    "choose_path_open", "choose_path_save", "open_file", "integrate_file", "save_file_success",
    "save_file", "add_action_first", "download_add_first", "download_success", "download_fail",
    "download_fail_not_stored", "download_fail_verify", "download_fail_partial", "delete_tip",
    "delete_file_tip", "delete_file_success", "delete_all_file_success", "delete_file_fail",
    "runonline", "runonline_over", "runonline_stop", "disconnect_to_stop", "serial_erro",
    "serial_erro_tip", "disconnect",
    // file and table errors
    "open_file_fail", "save_file_fail", "cell_invalid", "duration_invalid", "cell_time_invalid",
    "cell_angle_invalid", "cell_suction_invalid",
    // undo: the menu's texts and the names of the changes it undoes
    "undo", "redo", "undo_named", "redo_named", "edit_cell",
    // the question before unsaved changes are discarded
    "unsaved_title", "unsaved_text", "unsaved_save", "unsaved_discard", "unsaved_cancel",
    // offering back the table of a run that did not end cleanly
    "recovery_title", "recovery_text", "recovery_no_file", "recovery_restore", "recovery_discard",
    "recovery_damaged_title", "recovery_damaged_text",
    // the tooltips that name the jog keys
    "key_tip", "key_tip_hold", "key_up", "key_down", "key_left", "key_right", "key_page_up",
    "key_page_down", "key_home",
    // recording a motion taught by hand
    "record", "stop_record", "recording_busy",
    // what a transfer or a run refuses, and what a controller that answered late left
    "transfer_busy", "run_busy", "download_late_stored", "download_late_kept",
    "download_late_unknown", "erase_late_done", "erase_late_kept", "erase_late_unknown",
    "runonline_unanswered",
    // what ended with a lost arm
    "download_port_lost", "runupload_port_lost", "erase_port_lost", "group_port_lost",
    "motion_port_lost", "record_port_lost",
    // the workspace view's tooltips and legend, which the window hands it by key
    "view_top", "view_front", "view_side", "view_3d", "view_fit", "view_hint", "view_too_fast",
    "view_grid", "view_enlarge", "view_restore", "view_refused", "view_refused_row", "view_name",
    "view_top_name", "view_front_name", "view_side_name", "view_3d_name", "view_fit_name",
    // the bar that plays the table in the view
    "view_play", "view_play_name", "view_pause", "view_seconds", "view_play_row", "view_no_rows",
    "view_slider", "view_slider_name", "view_speed", "view_following",
    // what the mode rule says, and the names a screen reader gives the controls whose name
    // follows their state
    "arm_busy", "connection_on", "connection_off", "run_online_start", "run_online_stop",
    // the console at the arm's prompt
    "console_heading", "console_hide_markers", "console_hide_markers_tip", "console_hide_jogs",
    "console_hide_jogs_tip", "console_copy", "console_copy_tip", "console_clear",
    "console_clear_tip", "console_log_name", "console_input_name", "console_input_hint",
    "console_input_tip",
    // answers on the command line
    "cli_help", "cli_unknown_option", "cli_more_than_one_file", "cli_try_help"};

} // namespace

QByteArray TestLanguageFiles::readSource(const QString &relative) {
    QFile file(TestPaths::sourcePath(relative));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The member names of the top-level object as they stand in the file, one per line with four
// spaces of indentation: the layout both files are kept in.
QStringList TestLanguageFiles::keysInFileOrder(const QByteArray &bytes) {
    static const QRegularExpression member(QStringLiteral("^    \"([^\"]+)\": "),
                                           QRegularExpression::MultilineOption);
    QStringList keys;
    auto it = member.globalMatch(QString::fromUtf8(bytes));
    while (it.hasNext())
        keys << it.next().captured(1);
    return keys;
}

void TestLanguageFiles::initTestCase() {
    LanguageTool::setResourceDirectory(TestPaths::sourceDir());
    for (int i = 0; i < 2; ++i)
        m_tables[i] = LanguageTool::initLanguage(QString::fromLatin1(kCodes[i]));
}

void TestLanguageFiles::cleanupTestCase() {
    LanguageTool::setResourceDirectory(QString());
}

void TestLanguageFiles::file_isStrictUtf8ObjectOfTexts_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("cn") << 0;
    QTest::newRow("en") << 1;
}

void TestLanguageFiles::file_isStrictUtf8ObjectOfTexts() {
    QFETCH(int, index);
    const QByteArray bytes =
        readSource(QStringLiteral("language/%1.json").arg(QLatin1String(kCodes[index])));

    QVERIFY(!bytes.isEmpty());
    QVERIFY2(!bytes.startsWith("\xEF\xBB\xBF"), "starts with a byte-order mark");
    QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes); // round trip: no invalid bytes
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(document.isObject());

    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QVERIFY2(it.value().isString(), qPrintable(it.key()));
        QVERIFY2(!it.value().toString().trimmed().isEmpty(), qPrintable(it.key()));
    }
    // The program's loader takes every member, and the layout lists each member on its own.
    QCOMPARE(m_tables[index].size(), object.size());
    QCOMPARE(keysInFileOrder(bytes).size(), object.size());
}

void TestLanguageFiles::files_holdSameKeysInSameOrder() {
    const QStringList cn = keysInFileOrder(readSource(QStringLiteral("language/cn.json")));
    const QStringList en = keysInFileOrder(readSource(QStringLiteral("language/en.json")));
    QVERIFY(!cn.isEmpty());
    QCOMPARE(cn, en);
    QStringList cnLoaded = m_tables[0].keys();
    QStringList enLoaded = m_tables[1].keys();
    cnLoaded.sort();
    enLoaded.sort();
    QCOMPARE(cnLoaded, enLoaded);
}

void TestLanguageFiles::braces_onlyAsOnePlaceholderWhereFilled_data() {
    QTest::addColumn<QString>("lan");
    QTest::addColumn<QString>("key");
    for (int i = 0; i < 2; ++i) {
        QStringList keys = m_tables[i].keys();
        keys.sort();
        for (const QString &key : keys)
            QTest::addRow("%s %s", kCodes[i], qPrintable(key))
                << QString::fromLatin1(kCodes[i]) << key;
    }
}

void TestLanguageFiles::braces_onlyAsOnePlaceholderWhereFilled() {
    QFETCH(QString, lan);
    QFETCH(QString, key);
    const QString text = m_tables[lan == QLatin1String("cn") ? 0 : 1].value(key);
    const int expected = kPlaceholderKeys.contains(key) ? 1 : 0;

    QCOMPARE(text.count(QLatin1String("{}")), expected);
    QCOMPARE(text.count(QLatin1Char('{')), expected);
    QCOMPARE(text.count(QLatin1Char('}')), expected);
}

void TestLanguageFiles::keyInUse_hasTextInBothLanguages_data() {
    QTest::addColumn<QString>("key");
    for (const QString &key : kRequiredKeys)
        QTest::newRow(qPrintable(key)) << key;

    // The window code looks every text up as text("key") of its language; a worker that has no
    // window at hand may call LanguageTool::getTranslateStr(lan, "key") directly.
    static const QRegularExpression lookup(
        QStringLiteral("(?:\\btext\\s*\\(|\\bgetTranslateStr\\s*\\([^,()]*,)\\s*"
                       "(?:QStringLiteral\\s*\\(\\s*)?\"([^\"\\\\]*)\""));
    QSet<QString> seen(kRequiredKeys.begin(), kRequiredKeys.end());
    for (const char *folder : {"main", "components", "languageTool"}) {
        QDirIterator files(TestPaths::sourcePath(QString::fromLatin1(folder)),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            auto it = lookup.globalMatch(QString::fromUtf8(file.readAll()));
            while (it.hasNext()) {
                const QString key = it.next().captured(1);
                if (seen.contains(key)) continue;
                seen.insert(key);
                QTest::addRow("%s in %s", qPrintable(key),
                              qPrintable(path.mid(TestPaths::sourceDir().size() + 1)))
                    << key;
            }
        }
    }
}

void TestLanguageFiles::keyInUse_hasTextInBothLanguages() {
    QFETCH(QString, key);
    QVERIFY2(!m_tables[0].value(key).isEmpty(), "no Chinese text");
    QVERIFY2(!m_tables[1].value(key).isEmpty(), "no English text");
}

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "tst_language_files.moc"
