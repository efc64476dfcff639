#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>
#include <QVector>

class QLabel;
class QLayout;
class QScrollArea;
class QWidget;

// Keeps the window's content usable in the room its scroll area has. Lower than the content
// needs, the decorative picture row shrinks, then hides, and only then does the content
// scroll. Narrower than it needs, the outer margins and a few wide controls narrow ("compact").
// With room enough nothing changes: the content keeps the sizes it was built with.
class ContentFit final : public QObject {
    Q_OBJECT
public:
    explicit ContentFit(QScrollArea *area);

    // The smallest picture row worth showing, as a share of its full height.
    static constexpr double kSmallestPictureShare = 0.4;

    // The picture row's labels, at their full (built) sizes, in the column pictureColumn; the
    // other column is otherColumn.
    void setPictureRow(const QVector<QLabel *> &pictures, QLayout *pictureColumn,
                       QLayout *otherColumn);
    // widget's fixed width while compact; its built width otherwise.
    void addCompactWidth(QWidget *widget, int width);
    // layout's margins while compact; its built margins otherwise.
    void addCompactMargins(QLayout *layout, const QMargins &margins);

    // The content's size as built: full pictures and built widths.
    QSize naturalSize();

    bool isCompact() const { return m_compact; }
    int pictureRowHeight() const { return m_rowHeight; }
    int fullPictureRowHeight() const { return m_fullRow; }

    // Adapts the content to the scroll area's current size (done on every resize).
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Picture {
        QLabel *label;
        QSize full;
    };
    struct Width {
        QWidget *widget;
        int built;
        int compact;
    };
    struct Margins {
        QLayout *layout;
        QMargins built;
        QMargins compact;
    };

    void measure();
    void applyCompact(bool compact);
    void applyPictureRow(int height);

    QScrollArea *m_area;
    QVector<Picture> m_pictures;
    QLayout *m_pictureColumn = nullptr;
    QLayout *m_otherColumn = nullptr;
    QVector<Width> m_widths;
    QVector<Margins> m_margins;

    bool m_measured = false;
    QSize m_natural;
    int m_fullRow = 0;
    int m_besideRow = 0;   // the picture column's height without the row
    int m_otherHeight = 0; // the other column's height
    int m_spacing = 0;     // above the row in its column

    bool m_compact = false;
    int m_rowHeight = 0;
};
