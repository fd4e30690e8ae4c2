#pragma once
// The widgets of the lesson home page: the option strip, the two cards, the
// paged lesson table with its rows, and the message shown instead of the table.

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "BusinessLogicLayer/Records.h"

class QHBoxLayout;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QVBoxLayout;

// A white rounded panel.
class UICustom : public QWidget {
    Q_OBJECT
public:
    explicit UICustom(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class UIHomePageOptionControl : public QWidget {
    Q_OBJECT
public:
    explicit UIHomePageOptionControl(QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    int hover() const { return m_hover; }

signals:
    void currentItemChanged(int _index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_items;
    QString m_backgroundColor = QStringLiteral("#FFFFFF");
    int m_height = 40;
    int m_itemWidth = 100;
    int m_current = 0;
    int m_hover = -1;
};

class UIEquipmentInspection : public UICustom {
    Q_OBJECT
public:
    explicit UIEquipmentInspection(QWidget* parent = nullptr);

signals:
    void sigInspection();
};

class UIContactInfo : public UICustom {
    Q_OBJECT
public:
    explicit UIContactInfo(QWidget* parent = nullptr);

signals:
    void sigContact();
};

// The message shown in place of the lesson table.
class UIUnAppTimeTable : public QWidget {
    Q_OBJECT
public:
    explicit UIUnAppTimeTable(QWidget* parent = nullptr);

    void setNoCourses(bool noCourses);
    QString prompt() const;

signals:
    void sigAppCourse();

private:
    QLabel* m_promptLabel = nullptr;
};

// One booked lesson.
class UITimeTableItem : public UICustom {
    Q_OBJECT
public:
    UITimeTableItem(const PersonalItemInf& lesson, QWidget* parent = nullptr);
    ~UITimeTableItem() override;

    QString timeRange() const { return m_timeRange; }
    // The address the tutor picture is fetched from; empty when none is.
    QString avatarAddress() const { return m_picture; }

    static QPixmap roundPixmap(const QPixmap& picture, int radius);

signals:
    void sigEnterClassRoom(QString _lessonid);
    void sigCancelCourse(QString _lessonid);
    void sigWriteCourse(QString _lessonid);
    void sigViewCourse(QString _lessonid);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void confirmCancel();
    void setAvatar(const QString& file);
    void showAvatar(const QPixmap& picture);
    void loadAvatar(QString address);
    void onAvatarReply();

    PersonalItemInf m_lesson;
    QString m_timeRange;
    QString m_stage;
    QString m_subject;
    QString m_nickName;
    QString m_classInformation;
    QString m_picture;
    int m_form = 0;
    int m_avatarRadius = 45;
    int m_avatarTimer = -1;
    int m_countdownTimer = -1;
    int m_countdown = 3;

    QLabel* m_dateLabel = nullptr;
    QLabel* m_subjectLabel = nullptr;
    QLabel* m_comeLabel = nullptr;
    QLabel* m_avatarLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QPushButton* m_classroomButton = nullptr;
    QPushButton* m_viewButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_writeButton = nullptr;

    QNetworkAccessManager* m_avatarManager = nullptr;
    QPointer<QNetworkReply> m_avatarReply;
};

class UIAppTimeTable : public QWidget {
    Q_OBJECT
public:
    UIAppTimeTable(std::vector<PersonalItemInf> lessons, int* pageCount, int* currentPage, QWidget* parent = nullptr);

    // The page count and the current page as shown: a count beyond any real
    // one is cut to the largest sensible value, the page kept within the count.
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }
    // Centre of page button k (0 previous, 1..n pages, n + 1 next), for clicks;
    // (-1, -1) for a page outside the window of buttons shown.
    QPoint pageButtonCenter(int k) const;

signals:
    void sigCurrentItemChanged(int _index);
    void sigEnterClassRoom(QString _lessonid);
    void sigCancelCourse(QString _lessonid);
    void sigWriteCourse(QString _lessonid);
    void sigViewCourse(QString _lessonid);

public slots:
    void on_item_enter_classroom(QString _lessonid);
    void on_item_cancel_course(QString _lessonid);
    void on_item_write_course(QString _lessonid);
    void on_item_view_course(QString _lessonid);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The bar shows a bounded window of page buttons between "<" and ">".
    int shownPages() const;
    int firstShownPage() const;
    // What the button at a position of the bar stands for: 0 previous, a page, n + 1 next.
    int pageAtSlot(int slot) const;
    int barLeft() const;
    int barTop() const;
    bool inBar(const QPoint& pos) const;

    QVBoxLayout* m_rowsLayout = nullptr;
    QHBoxLayout* m_pageRow = nullptr;
    QLabel* m_placeholder = nullptr;
    std::vector<PersonalItemInf> m_lessons;
    int m_pageCount = 0;
    int m_buttonWidth = 35;
    int m_buttonHeight = 35;
    int m_gap = 5;
    int m_hover = -1;
    int m_currentPage = 1;
};
