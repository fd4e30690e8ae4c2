#pragma once
// The version dialog: a newer version with its notes and a one-click upgrade
// (mode 0), the update just succeeded (1), already the latest version (2).

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;

class UITitleUpdateVersion : public QWidget {
    Q_OBJECT
public:
    explicit UITitleUpdateVersion(QWidget* parent = nullptr);

    void setUpdatePath(const QString& path);
    void setVersionInfo(const QString& info, const QString& version);
    // Fills the texts for the mode, centres the dialog on the primary screen and shows it.
    void showMode(int mode);
    int mode() const { return m_mode; }

    // How "一键升级" ends the event loop once Updater is on its way: by default
    // QCoreApplication::exit(0). Tests replace it; an empty function restores it.
    using ExitHandler = std::function<void(int)>;
#ifdef KOBALU_TEST_HOOKS
    static void setExitHandler(ExitHandler handler);
#endif

public slots:
    void on_btnUpgrade_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void initUi();
    void setMode();
    void updateVisibility();

    int m_mode = 0;
    QLabel* m_title = nullptr;
    QPushButton* m_closeButton = nullptr;
    QTextEdit* m_notes = nullptr;
    QLabel* m_result = nullptr;
    QPushButton* m_mainButton = nullptr;
    QString m_updatePath;
    QString m_info;
    QString m_version;
    bool m_dragging = false;
    QPoint m_pressPoint;
};
