#pragma once
// The card below the nick name: the masked account and the homework-help time
// per school stage with "续费", or the remaining time with "购买". The title
// bar fills, places and shows it; the card sends nothing itself.

#include <QWidget>
#include <vector>

#include "BusinessLogicLayer/Records.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class UITitleUserInfo : public QWidget {
    Q_OBJECT
public:
    explicit UITitleUserInfo(QWidget* parent = nullptr);

    void setTutorTime(const std::vector<UserTutorTime>& entries);
    // withTime: the entries stored just before are shown; else the non-member
    // line with "购买". Fills the card without showing it.
    void setUserInfo(bool withTime);

    // "手机号：" and the account with its fourth to seventh characters hidden.
    static QString maskedAccount(const QString& account);

public slots:
    void on_btnRenew_clicked();
    void on_btnBuy_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openPurchasePage(const QString& path);

    std::vector<UserTutorTime> m_tutorTimes;
    int m_remainingMinutes = 0;
    QPushButton* m_renewButton = nullptr;
    QPushButton* m_buyButton = nullptr;
    QLabel* m_accountLine = nullptr;
    QLabel* m_generalIcon = nullptr;
    QLabel* m_generalText = nullptr;
    QLabel* m_badges[3] = {nullptr, nullptr, nullptr};
    QLabel* m_stageTexts[3] = {nullptr, nullptr, nullptr};
    QLabel* m_remainingLine = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_accountRow = nullptr;
    QHBoxLayout* m_stageRows[3] = {nullptr, nullptr, nullptr};
    QHBoxLayout* m_generalRow = nullptr;
    QHBoxLayout* m_bottomRow = nullptr;
};
