#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>
#include <QVector>

#include <functional>

class QLayout;
class QScrollArea;
class QWidget;

// Keeps the window's content usable in the room its scroll area has. Lower than the content
// needs, the picture row (the workspace view) shrinks, then hides, and only then does the
// content scroll; the user may ask for a hidden row back at its smallest, and the content then
// scrolls. Narrower than it needs, the outer margins and a few wide controls narrow ("compact").
// Lower than the other column needs to give its stretching widget (the action table) the height
// it wants, that column takes its short arrangement: a few controls lower, and whatever the
// window rearranges on shortChanged(). With room enough nothing changes: the content keeps the
// sizes it was built with.
class ContentFit final : public QObject {
    Q_OBJECT
public:
    explicit ContentFit(QScrollArea *area);

    // The smallest picture row worth showing, as a share of its full height.
    static constexpr double kSmallestPictureShare = 0.4;

    // The picture row's widgets, at their full (built) heights, in the column pictureColumn;
    // the other column is otherColumn. They give way in height only.
    void setPictureRow(const QVector<QWidget *> &pictures, QLayout *pictureColumn,
                       QLayout *otherColumn);
    // Shows a row the room would hide at its smallest height instead.
    void setKeepPictureRow(bool keep);
    // The room alone would hide the row.
    bool pictureRowCrowdedOut() const { return m_crowdedOut; }
    // widget's fixed width while compact; its built width otherwise.
    void addCompactWidth(QWidget *widget, int width);
    // layout's margins while compact; its built margins otherwise.
    void addCompactMargins(QLayout *layout, const QMargins &margins);

    // The widget of the other column that takes the height left over, and the height it
    // should keep (asked once, when the content is first measured): with less room than that
    // the content is short.
    void setStretchingWidget(QWidget *widget, std::function<int()> wantedHeight);
    // widget's fixed size while short (a negative width or height keeps the built one); its
    // built size otherwise.
    void addShortSize(QWidget *widget, QSize size);
    // layout's margins and spacing while short; its built ones otherwise.
    void addShortSpacing(QLayout *layout, const QMargins &margins, int spacing);
    bool isShort() const { return m_short; }

    // The content's size as built: full pictures and built widths.
    QSize naturalSize();

    bool isCompact() const { return m_compact; }
    int pictureRowHeight() const { return m_rowHeight; }
    int fullPictureRowHeight() const { return m_fullRow; }

    // Adapts the content to the scroll area's current size (done on every resize).
    void fit();

signals:
    // After each fit that changed whether the room alone hides the picture row.
    void pictureRowCrowded(bool crowdedOut);
    // Whenever the content turns short or back, after the short sizes were applied: the window
    // moves what it arranges otherwise while short.
    void shortChanged(bool isShort);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Picture {
        QWidget *widget;
        int full; // height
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
    struct ShortSize {
        QWidget *widget;
        QSize built;
        QSize low;
    };
    struct ShortSpacing {
        QLayout *layout;
        QMargins builtMargins;
        int builtSpacing;
        QMargins lowMargins;
        int lowSpacing;
    };

    void measure();
    void applyCompact(bool compact);
    void applyShort(bool isShort);
    void applyPictureRow(int height);
    // The other column's height in its short arrangement, measured the first time it is taken.
    int otherShortHeight();

    QScrollArea *m_area;
    QVector<Picture> m_pictures;
    QLayout *m_pictureColumn = nullptr;
    QLayout *m_otherColumn = nullptr;
    QVector<Width> m_widths;
    QVector<Margins> m_margins;
    QWidget *m_stretching = nullptr;
    std::function<int()> m_wantedHeight;
    QVector<ShortSize> m_shortSizes;
    QVector<ShortSpacing> m_shortSpacings;

    bool m_measured = false;
    QSize m_natural;
    int m_fullRow = 0;
    int m_besideRow = 0;     // the picture column's height without the row
    int m_otherHeight = 0;   // the other column's height
    int m_spacing = 0;       // above the row in its column
    int m_otherHint = 0;      // the other column's preferred height
    int m_stretchingHint = 0; // the stretching widget's share of it
    int m_wanted = 0;         // and the height it should have
    int m_otherShort = -1;   // the other column's height while short; -1 until measured

    bool m_compact = false;
    bool m_short = false;
    int m_rowHeight = 0;
    bool m_keepRow = false;
    bool m_crowdedOut = false;
};
