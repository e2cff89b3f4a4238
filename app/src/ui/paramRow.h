#ifndef PARAMROW_H
#define PARAMROW_H

#include <QComboBox>
#include <QObject>
#include <QWidget>

class ColorParam;
class QColor;
class QSpinBox;

// The five cell widgets of one colour entry of an item and the link to that
// entry. Every edit is written straight into the entry; the widgets belong to
// the table they are placed in.
class ParamRow : public QObject
{
    Q_OBJECT
public:
    // Use type box: "Engrave" (use type 0) and, unless engraveOnly, "Cut" (1).
    class comboBox : public QComboBox
    {
    public:
        explicit comboBox(bool engraveOnly, QWidget *parent = nullptr);
        ~comboBox() override;

        // 1 selects "Cut", anything else "Engrave"; an item the box does not
        // hold changes nothing.
        void setUseType(int useType);
        int useType() const;
    };

    // The colour swatch, by which the row is dragged.
    class lineColor : public QWidget
    {
    public:
        explicit lineColor(QWidget *parent = nullptr);
        ~lineColor() override;

        void setColor(const QColor &color);
    };

    explicit ParamRow(QObject *parent = nullptr);
    ParamRow(bool engraveOnly, ColorParam *param, QObject *parent = nullptr);
    ~ParamRow() override;

    // 0 swatch, 1 use type, 2 speed, 3 power, 4 passes; null for any other column.
    QWidget *widgetAt(short column) const;
    ColorParam *getParam() const { return m_param; }

    int writeBack();
    // Shows the entry again. Only boxes whose shown value changes are set, and
    // nothing is written back, so a stored value the boxes cannot show (a speed
    // below their range, a raster row's use type 1) stays until the row is edited.
    void refresh();

public slots:
    void changed();

signals:
    // An entry was edited: the job's time changes with it. A value typed
    // digit by digit is one edit, reported when its typing ends.
    void edited();

private slots:
    void typingEnded();

private:
    struct Values {
        int speed, power, times, useType;
        bool operator==(const Values &o) const
        {
            return speed == o.speed && power == o.power && times == o.times && useType == o.useType;
        }
    };
    Values entryValues() const;
    Values boxValues() const;

    QSpinBox *m_speedBox = nullptr;
    QSpinBox *m_powerBox = nullptr;
    QSpinBox *m_timesBox = nullptr;
    comboBox *m_useTypeBox = nullptr;
    lineColor *m_colorSwatch = nullptr;
    ColorParam *m_param = nullptr;
    // A value being typed: the entry and the document's saved mark before its
    // first digit, and the document's change count after its last.
    bool m_typing = false;
    Values m_typedFrom{};
    bool m_savedBeforeTyping = false;
    quint64 m_typedChanges = 0;
};

#endif // PARAMROW_H
