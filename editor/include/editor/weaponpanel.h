#pragma once

#include <scheme/model.h>

#include <QWidget>

#include <cstdint>
#include <vector>

class QListWidget;
class ValueList;

// The weapon panel: the weapon list, and a caption and a value list for each
// field the panel shows, in a transparent container the size of the client
// area. The weapon table holds the values; the lists show the selected slot
// and write every change of selection straight back into it.
class WeaponPanel : public QWidget {
    Q_OBJECT
public:
    WeaponPanel(scheme::WeaponTable &weapons, QWidget *parent);

    int selectedSlot() const;
    void selectSlot(int slot);

public slots:
    void lstWeapons_Click();
    void cboWeaponData_Click(int index);
    void cboWeaponData_KeyPress(int index, int keyAscii);

private:
    void showWeaponValue(int index, std::int16_t value);

    scheme::WeaponTable &m_weapons;
    QListWidget *m_list;
    std::vector<ValueList *> m_values; // by panel index
};
