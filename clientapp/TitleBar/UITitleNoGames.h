#pragma once
// The no-games lock dialog: introduction, PIN entry and the "lock set" page.
// The title bar owns it, keeps the lock state and applies the desktop policy;
// the dialog only talks to the service and reports a lock or an accepted PIN.

#include <QMetaType>
#include <QPoint>
#include <QString>
#include <QWidget>

class Bridge;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The page the lock dialog opens on.
enum StackedType {
    PageSetting = 0,
    PageNewPassword = 1,
    PageRepeatPassword = 2,
    PageSuccess = 3,
    PageUnlock = 4,           // lift the lock, the client goes on
    PageUnlockQuit = 5,       // lift the lock, then end with 0
    PageUnlockSwitchUser = 6, // lift the lock, then restart with 996
};
Q_DECLARE_METATYPE(StackedType)

// "Lock/nextStartStatus" of the application folder's "config.ini"; a missing or
// non-numeric value reads as 0.
namespace nogames {
int readNextStartStatus();
void writeNextStartStatus(int value);
// The lock dialog and the game-mode settings offer the same next-start choice
// and title row, so both read alike to the user.
QString nextStartLabelText();
QString nextStartBoxStyle(bool checked);
int saveNextStart(QCheckBox* box, int state);
void requestNextLock(Bridge* bridge, int nextStart);
QPushButton* newCloseButton(QWidget* parent);
QHBoxLayout* titleRow(QLabel* title, QPushButton* closeButton);
} // namespace nogames

class StackedSetting : public QWidget {
    Q_OBJECT
public:
    explicit StackedSetting(QWidget* parent = nullptr);

signals:
    void sigSetNoGame();

private slots:
    void on_btnSetNoGame_clicked();

private:
    QLabel* m_tipLabel = nullptr;
    QPushButton* m_button = nullptr;
};

class StackedPassword : public QWidget {
    Q_OBJECT
public:
    explicit StackedPassword(QWidget* parent = nullptr);

    // Texts reset, field emptied and focused, for one of the types 1, 2, 4, 5, 6.
    void setPageType(StackedType type);
    StackedType pageType() const { return m_type; }
    void clearInput();

    // Four digits of the field become four letters; the mask's blanks are dropped.
    static QString encodePin(const QString& pinText);
    // A complete PIN in the field's form: digit, three blanks, ... (13 characters).
    static bool isComplete(const QString& pinText);

signals:
    void sigBtnCancel();
    void sigLockSuccess();
    void sigUnlockSuccess(StackedType type);

public slots:
    void on_btnSure_clicked();
    void on_btnCancel_clicked();
    void on_lineEdit_textChanged(QString arg);
    void on_gameLock_reply(bool ok, QString& status, QString message, int _error_code = 0);
    void on_gameUnlock_reply(bool ok, QString& status, QString message, int _error_code = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void on_btnSure_logic();
    void sendLockRequest(const QString& pinText);
    void sendUnlockRequest(const QString& pinText);
    void showTip(const QString& text);
    void hideTip();
    void emptyField();

    StackedType m_type = PageNewPassword;
    Bridge* m_bridge = nullptr;
    QLabel* m_tipPicture = nullptr;
    QLabel* m_tipText = nullptr;
    QLabel* m_inputLabel = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_sureButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_hintLabel = nullptr;
    // Only the first entry of a new PIN is held, and only until the repeat is
    // sent: the PIN lives on the service, never in the client.
    QString m_firstPin;
};

class StackedSuccess : public QWidget {
    Q_OBJECT
public:
    explicit StackedSuccess(QWidget* parent = nullptr);

    int nextStartValue() const { return m_nextStart; }
    // Page 3 opens with the option off, in the file as on screen.
    void reset();
    QCheckBox* checkBox() const { return m_checkBox; }

signals:
    void sigSuccessBtnSure();

public slots:
    void on_checkBox_stateChanged(int state);
    void on_btnDetermine_clicked();
    void on_nextLoginLock_reply(bool ok, QString& status, QString message, int _error_code = 0);

private:
    void nextLockRequest();

    Bridge* m_bridge = nullptr;
    int m_nextStart = 0;
    QLabel* m_picture = nullptr;
    QLabel* m_title = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QPushButton* m_okButton = nullptr;
};

class UITitleNoGames : public QWidget {
    Q_OBJECT
public:
    explicit UITitleNoGames(QWidget* parent = nullptr);

    // Stores the type, arranges its page and shows the dialog (not modal).
    void showPage(StackedType type);
    StackedType currentType() const { return m_type; }

    StackedSetting* settingPage() const { return m_setting; }
    StackedPassword* passwordPage() const { return m_password; }
    StackedSuccess* successPage() const { return m_success; }

signals:
    void sigUnlock(StackedType type);
    void sigLock();

public slots:
    void on_btnClose_clicked();
    void on_stackedPassword();
    void on_stackedSuccess();
    void on_unlockSuccess(StackedType type);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void initUi();
    void setPage();

    StackedType m_type = PageSetting;
    StackedSetting* m_setting = nullptr;
    StackedPassword* m_password = nullptr;
    StackedSuccess* m_success = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_closeButton = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QPoint m_pressPoint;
    bool m_dragging = false;
};
