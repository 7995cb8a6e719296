#include <widgets/valuelist.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

// Long lists open as a scrolling popup rather than a screen-high menu. One
// style shared by every list is far cheaper than a style sheet on each.
class ScrollingListStyle : public QProxyStyle {
public:
    ScrollingListStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Shared by every window and kept by the application, so that no list outlives it.
QStyle *scrollingListStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new ScrollingListStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

ValueListModel::ValueListModel(QObject *parent) : QAbstractListModel(parent) {}

void ValueListModel::setItems(const QStringList &items)
{
    if (rowCount() == 0) {
        // Rows arriving in an empty list, as when items are added: the list
        // selects the first one.
        if (items.isEmpty())
            return;
        beginInsertRows(QModelIndex(), 0, int(items.size()) - 1);
        m_items = items;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_items = items;
    m_displayOnly.reset();
    endResetModel();
}

int ValueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size()) + (m_displayOnly ? 1 : 0);
}

QVariant ValueListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool displayOnly = index.row() == displayOnlyRow();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayOnly ? *m_displayOnly : m_items.at(index.row());
    case Qt::ToolTipRole:
        if (displayOnly)
            return tr("Value from the loaded file; the list has no such item");
        return {};
    default:
        return {};
    }
}

int ValueListModel::displayOnlyRow() const
{
    return m_displayOnly ? int(m_items.size()) : -1;
}

void ValueListModel::setDisplayOnly(const QString &text)
{
    if (m_displayOnly) {
        m_displayOnly = text;
        const QModelIndex row = index(displayOnlyRow());
        emit dataChanged(row, row);
        return;
    }
    const int row = int(m_items.size());
    beginInsertRows(QModelIndex(), row, row);
    m_displayOnly = text;
    endInsertRows();
}

void ValueListModel::clearDisplayOnly()
{
    if (!m_displayOnly)
        return;
    const int row = displayOnlyRow();
    beginRemoveRows(QModelIndex(), row, row);
    m_displayOnly.reset();
    endRemoveRows();
}

// The model is set once: replacing a list's model is one of the dearest calls
// at start-up.
ValueList::ValueList(QWidget *parent) : QComboBox(parent), m_items(new ValueListModel(this))
{
    setModel(m_items);
}

void ValueList::setItems(const QStringList &items)
{
    m_items->setItems(items);
}

int ValueList::displayOnlyIndex() const
{
    return m_items->displayOnlyRow();
}

void ValueList::showDisplayOnly(const QString &text)
{
    m_items->setDisplayOnly(text);
    setCurrentIndex(m_items->displayOnlyRow());
}

void ValueList::dropDisplayOnly()
{
    if (displayOnlyIndex() >= 0 && displayOnlyIndex() != currentIndex())
        m_items->clearDisplayOnly();
}

// A list builds its popup whenever its style or font changes, and most lists
// are never opened: the scrolling popup style comes on the first opening.
void ValueList::showPopup()
{
    if (style() != scrollingListStyle()) {
        setStyle(scrollingListStyle());
        // Lists of up to 256 numbers need a visible scroll bar.
        view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    QComboBox::showPopup();
}
