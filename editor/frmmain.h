/*
 * Declares the editor's main window. Controls are held as named pointers and as fixed-size arrays
 * that are indexed the way the window's control arrays are. Option values live only in the option
 * controls: optionValue and schemeOptions read them back, and setOptionValue writes them, both
 * through optionControl, which maps a catalogue row to its widget. Weapon records live in
 * m_weapons and are exposed read-only through weaponTable. The index accessors use at(), so an
 * index past an array's size throws std::out_of_range instead of reading past the end.
 */
#pragma once

#include <editor/seams.h>
#include <widgets/valuelist.h>

#include <scheme/catalogue.h>
#include <scheme/codec.h>
#include <scheme/model.h>

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class ClickLabel;
class ExitQuestion;
class PictureBox;
class PictureWindow;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

// The editor's one main window. The option controls are the option values;
// the weapon records live in m_weapons. One class, split into files by concern:
// frmmain_startup (controls and start-up), frmmain_places (control places),
// frmmain_weapons, frmmain_pages, frmmain_files, frmmain_exit.
class frmMain : public QWidget {
    Q_OBJECT
public:
    // The window reaches its settings store, file dialog and other outside services through Seams.
    // A default-constructed one is used when none is given.
    explicit frmMain(const Seams &seams = {}, QWidget *parent = nullptr);
    ~frmMain() override;

    static QString windowCaption();

    const scheme::WeaponTable &weaponTable() const { return m_weapons; }
    // The options as the controls hold them now.
    scheme::SchemeOptions schemeOptions() const;
    scheme::OptionValue optionValue(scheme::OptionId id) const;

    // Control arrays by index, as the window names them.
    QLabel *gameOption(int i) const { return m_gameOption.at(i); }
    // The array holds ValueList pointers and they are returned as QComboBox, so ValueList is a
    // QComboBox.
    QComboBox *gameOptionValue(int i) const { return m_gameOptionValue.at(i); }
    QLabel *gameOption2(int i) const { return m_gameOption2.at(i); }
    QCheckBox *gameOption2Check(int i) const { return m_gameOption2Check.at(i); }
    QComboBox *gameOption2Value(int i) const { return m_gameOption2Value.at(i); }
    QLabel *lblWeapon(int i) const { return m_lblWeapon.at(i); }
    QComboBox *cboWeaponData(int i) const { return m_cboWeaponData.at(i); }
    QListWidget *weaponList() const { return lstWeapons; }

public slots:
    // Weapon panel.
    void lstWeapons_Click();
    void cboWeaponData_Click(int index);
    void cboWeaponData_KeyPress(int index, int keyAscii);
    void lblModifyWeapons_Click();

    // Option pages.
    void lblModifyGame_Click();
    void modifyGameOptionsPage1_Click();
    void modifyGameOptionsPage2_Click();

    // File commands.
    void lblLoadScheme_Click();
    void lblSaveScheme_Click();

    // Links and exit.
    void Label1_Click();
    void Label2_Click();
    void Label3_Click();
    void Label4_Click();
    void Label5_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Start-up.
    void createControls();
    void placeControls();
    void setFocusOrder();
    void connectHandlers();
    void Form_Load();
    void fillValueLists();
    void fillWeaponList();

    // Weapon panel.
    void showWeaponValue(int index, std::int16_t value);
    int selectedSlot() const;

    // Option pages.
    void setPage1Visible(bool visible);
    void setPage2Visible(bool visible);
    void hideWeaponPanel();

    // Option binding.
    QWidget *optionControl(const scheme::OptionRow &row) const;
    // Returns false, leaving the list unchanged, when the list has no item whose text matches
    // exactly. A switch always returns true.
    bool setOptionValue(scheme::OptionId id, const scheme::OptionValue &value);

    // Exit and links.
    void askToExit();
    void describeLinks();
    void startLink(int area);

    // File commands.
    QString readLocation();
    void writeLocation(const QString &path);
    std::optional<QString> askForPath(FileDialogSetup::Mode mode);
    void reportFailure(const QString &caption, const QString &path, const QString &reason);
    // A value of 6 selects the secret-area window, and any other value selects m_wobblyGnat.
    void showPictureWindow(int which);

    Seams m_seams;
    scheme::WeaponTable m_weapons;

    PictureBox *Image1 = nullptr;
    ClickLabel *lblModifyGame = nullptr;
    ClickLabel *lblModifyWeapons = nullptr;
    ClickLabel *lblLoadScheme = nullptr;
    ClickLabel *lblSaveScheme = nullptr;
    ClickLabel *Label1 = nullptr;
    ClickLabel *Label2 = nullptr;
    ClickLabel *Label3 = nullptr;
    ClickLabel *Label4 = nullptr;
    ClickLabel *Label5 = nullptr;
    ClickLabel *modifyGameOptionsPage1 = nullptr;
    ClickLabel *modifyGameOptionsPage2 = nullptr;

    std::array<QLabel *, 11> m_gameOption{};
    std::array<ValueList *, 11> m_gameOptionValue{};
    // The 16 page-2 captions match the 11 check boxes plus the 5 value lists.
    std::array<QLabel *, 16> m_gameOption2{};
    std::array<QCheckBox *, 11> m_gameOption2Check{};
    std::array<ValueList *, 5> m_gameOption2Value{};
    QListWidget *lstWeapons = nullptr;
    std::array<QLabel *, 4> m_lblWeapon{};
    std::array<ValueList *, 4> m_cboWeaponData{};

    // Created on the first exit request and deleted in the destructor.
    ExitQuestion *m_exitQuestion = nullptr;
    // QPointer turns null when the window is deleted, so a deleted picture window reads as absent
    // and is built again.
    QPointer<PictureWindow> m_secretArea;
    QPointer<PictureWindow> m_wobblyGnat;
};
