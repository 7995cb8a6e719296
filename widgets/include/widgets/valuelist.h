#pragma once

#include <QAbstractListModel>
#include <QComboBox>
#include <QStringList>

#include <optional>

class QWheelEvent;

// The items of one drop-down list: a string list, shared with every other list
// that has the same items, plus at most one display-only item. A display-only
// number stands where it would stand among the list's leading numbers, so that
// Up and Down move from it to its neighbours.
// Hundreds of list items cost one string each, not an item object each.
class ValueListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ValueListModel(QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Replaces the items and drops the display-only item.
    void setItems(const QStringList &items);

    // The display-only item shows a value that the list has no item for.
    int displayOnlyRow() const;
    void setDisplayOnly(const QString &text);
    void clearDisplayOnly();

private:
    int itemRow(int row) const;

    QStringList m_items;
    std::optional<QString> m_displayOnly;
    int m_displayOnlyRow = -1;
};

// A drop-down list of the editor's option and weapon values.
class ValueList : public QComboBox {
    Q_OBJECT
public:
    explicit ValueList(QWidget *parent = nullptr);

    // Replaces the items. Like filling an empty list, this selects the first one.
    void setItems(const QStringList &items);

    // The index of the display-only item, or -1.
    int displayOnlyIndex() const;
    // Shows the text in the display-only item (made if needed) and selects it.
    void showDisplayOnly(const QString &text);
    // Removes the display-only item unless it is selected.
    void dropDisplayOnly();

    void showPopup() override;

signals:
    // Raised before the list handles the key.
    void keyPressed(int keyAscii);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    ValueListModel *m_items;
};
