#pragma once

#include <editor/fileprompt.h>
#include <editor/seams.h>
#include <scheme/catalogue.h>
#include <scheme/codec.h>
#include <scheme/model.h>

#include <QPointer>
#include <QWidget>

#include <optional>

class ClickLabel;
class ExitQuestion;
class OptionsPage;
class PictureBox;
class PictureWindow;
class WeaponPanel;

// The editor's main window: a frame that holds the background, the menu
// labels, the link areas and the commands, and the parts that edit the
// scheme (the two option pages and the weapon panel). The scheme lives here
// from the start; each part is built when it is first shown.
class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(const Seams &seams = {}, QWidget *parent = nullptr);
    ~frmMain() override;

    static QString windowCaption();

    const scheme::WeaponTable &weaponTable() const { return m_weapons; }
    const scheme::SchemeOptions &schemeOptions() const { return m_options; }
    // The weapon the panel shows; slot 0 until the panel is first shown.
    int selectedWeapon() const;

public slots:
    // Menu and page commands.
    void lblModifyGame_Click();
    void lblModifyWeapons_Click();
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

private:
    enum class Part { Page1, Page2, Weapons };
    // The hidden picture windows a typed file name can open.
    enum class HiddenPicture { SecretArea, WobblyGnat };

    // Start-up.
    void createControls();
    void connectHandlers();
    void Form_Load();

    // Parts.
    QWidget *part(Part which);
    void showOnly(Part which);
    void linkFocusChain();

    // Option binding: the model takes the value (checked against the
    // option's list by the load), and a built page shows it.
    void setOptionValue(scheme::OptionId id, const scheme::OptionValue &value);

    // Exit and links.
    void askToExit();
    void describeLinks();
    void startLink(int area);

    // File commands.
    void reportFailure(const QString &caption, const QString &path, const QString &reason);
    void showPictureWindow(HiddenPicture which);

    Seams m_seams;
    FilePrompt m_filePrompt;
    scheme::SchemeOptions m_options;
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

    // Null until first shown.
    OptionsPage *m_page1 = nullptr;
    OptionsPage *m_page2 = nullptr;
    WeaponPanel *m_weaponPanel = nullptr;

    ExitQuestion *m_exitQuestion = nullptr;
    QPointer<PictureWindow> m_secretArea;
    QPointer<PictureWindow> m_wobblyGnat;
};
