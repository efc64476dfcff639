/*
 * Builds the window's widgets from shared style strings and small factory functions, each of which
 * names the widget it creates so that style selectors and lookups by object name can find it. Most
 * text and button styles join kFont into their rules, so changing the font in one place changes
 * all of them. A panel can take a style that reaches only itself or one that reaches its children
 * too. ResizeWatcher lets layout code run again when the widgets it watches change size.
 */
#pragma once

// Styles and small builders shared by the files that lay out the window.
#include "ImagButton.h"
#include "PictureLoader.h"
#include "Resources.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <functional>

namespace LayoutKit {

// The heading, caption, value, combo box and button styles below start with this, so it sets the
// font wherever they are used.
inline const QString kFont = QStringLiteral("font-family:'Microsoft YaHei';");
inline const QString kPanelStyle = QStringLiteral("background:#e0e0e0;border-radius:10px;");
inline const QString kWhiteBoxStyle = QStringLiteral("background:white;border-radius:10px;");
inline const QString kHeadingText = kFont + QStringLiteral("font-size:18px;color:black;");
inline const QString kCaptionText = kFont + QStringLiteral("font-size:14px;color:black;");
inline const QString kValueText =
    kFont + QStringLiteral("font-size:14px;color:white;background:#666666;");
// The rule sits inside a QComboBox selector, so only combo boxes under the styled widget take the
// font, and other children keep theirs.
inline const QString kBoxText =
    QStringLiteral("QComboBox{") + kFont + QStringLiteral("font-size:14px;}");
// Hover and pressed share one darker orange, and a disabled button turns grey.
inline const QString kOrangeButton =
    QStringLiteral("QPushButton{background:rgb(249, 144, 0);border-radius:10px;color:white;"
                   "font-weight:bold;") +
    kFont +
    QStringLiteral("font-size:18px;}QPushButton:hover{background:rgb(231, 97, 32);}"
                   "QPushButton:pressed{background:rgb(231, 97, 32);}"
                   "QPushButton:disabled{background:rgb(190, 190, 190);}");
inline const QString kStepButton =
    QStringLiteral("QPushButton{background:white;border-radius:8px;color:grey;font-weight:bold;") +
    kFont +
    QStringLiteral("font-size:14px;}QPushButton:hover{background:rgb(200, 200, 200);}"
                   "QPushButton:disabled{background:rgb(190, 190, 190);}");
inline const QString kSliderStyle = QStringLiteral(
    "QSlider::groove:horizontal{border:0px;}"
    "QSlider::sub-page:horizontal{background:rgb(244, 160, 25);margin:8px 0px;}"
    "QSlider::add-page:horizontal{background:rgb(155, 155, 155);border-radius:2px;margin:8px 0px;}"
    "QSlider::handle:horizontal{background:white;border:1px solid rgb(155, 155, 155);width:14px;"
    "height:10px;border-radius:7px;margin:2px 0px;}"
    "QSlider::handle:horizontal:hover{background:rgb(200, 200, 200);}"
    "QSlider::sub-page:horizontal:disabled{background:#bbb;}"
    "QSlider::add-page:horizontal:disabled{background:#eee;}"
    "QSlider::handle:horizontal:disabled{background:#eee;border:1px solid "
    "#aaa;border-radius:4px;}");

// imagButton passes this to every ImagButton as its second argument.
inline constexpr int kImageSize = 25;

// Returns the same pointer with its own type, so a new expression can be named and kept in one
// step.
template <class Widget> inline Widget *named(Widget *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Every builder takes the final parent: a widget that carries a style sheet and is moved under
// another parent later is polished again with all its children, which made the window slow
// to build. Built top-down, each widget is polished once, when the window is first shown.

inline QLabel *textLabel(QWidget *parent, const QString &text, const QString &style,
                         const char *name) {
    auto *label = named(new QLabel(text, parent), name);
    label->setStyleSheet(style);
    return label;
}

inline QLabel *pictureLabel(QWidget *parent, const QString &picture, QSize size, const char *name) {
    auto *label = named(new QLabel(parent), name);
    // With a fixed size and scaled contents, the picture is stretched to exactly size, whatever
    // its own dimensions are.
    label->setFixedSize(size);
    label->setScaledContents(true);
    label->setPixmap(PictureLoader::pixmap(picture));
    return label;
}

inline QPushButton *titleButton(QWidget *parent, const QString &picture, QSize size,
                                const char *name) {
    auto *button = named(new QPushButton(parent), name);
    // The button is flat and its icon is as large as the button, so the picture alone fills it.
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(size);
    button->setIcon(PictureLoader::icon(picture));
    button->setIconSize(size);
    return button;
}

// A plain panel whose style reaches only itself, through its object name.
inline QWidget *namedPanel(QWidget *parent, const char *objectName, const QString &style) {
    auto *panel = named(new QWidget(parent), objectName);
    // Without this attribute, a plain QWidget paints no style sheet background.
    panel->setAttribute(Qt::WA_StyledBackground);
    // For example, "left" with kPanelStyle gives "#left{background:#e0e0e0;border-radius:10px;}".
    // That rule matches no child unless the child has the same object name.
    panel->setStyleSheet(QStringLiteral("#%1{%2}").arg(QString::fromLatin1(objectName), style));
    return panel;
}

// A plain panel whose style reaches everything inside it.
inline QWidget *cascadingPanel(QWidget *parent, const char *name, const QString &style) {
    auto *panel = named(new QWidget(parent), name);
    panel->setAttribute(Qt::WA_StyledBackground);
    // Rules without a selector apply to every descendant as well, so children take the same
    // background and border radius unless they set their own.
    panel->setStyleSheet(style);
    return panel;
}

inline ImagButton *imagButton(QWidget *parent, const char *picture, const QString &text,
                              const char *background, const char *orientation, QSize size,
                              const char *name) {
    auto *button = named(new ImagButton(QString::fromLatin1(picture), kImageSize, text,
                                        QString::fromLatin1(background),
                                        QString::fromLatin1(orientation), parent),
                         name);
    // A fixed size means layouts neither stretch nor shrink the button.
    button->setFixedSize(size);
    return button;
}

// Calls react after each resize of the widgets it watches.
class ResizeWatcher final : public QObject {
public:
    ResizeWatcher(std::initializer_list<QWidget *> widgets, std::function<void()> react)
        : QObject(*widgets.begin()), m_react(std::move(react)) {
        for (QWidget *widget : widgets)
            widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The base filter returns false, so after react runs the resize event still reaches the
        // watched widget.
        if (event->type() == QEvent::Resize) m_react();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_react;
};

inline QHBoxLayout *centredRow(QWidget *widget) {
    // The layout is created without a parent, so the caller must install it. Equal stretches on
    // both sides keep the widget at its own width, centred.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}
} // namespace LayoutKit
