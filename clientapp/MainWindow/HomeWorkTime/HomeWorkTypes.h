#pragma once
// The choices of the question flow, each the index of the control the student
// clicks: the kind of help (page 1), the grade (page 2; the service gets the
// value plus 1) and the subject (page 3).

#include <QMetaType>

enum HomePageType {
    HomePageText = 0,
    HomePageAudio = 1,
    HomePageVideo = 2,
    HomePageTryout = 3,
};

enum GradeType {
    FirstGrade = 0,
    SecondGrade,
    ThirdGrade,
    ForthGrade,
    FifthGrade,
    SixthGrade,
    MiddleFirstGrade,
    MiddleSecondGrade,
    MiddleThirdGrade,
    HighFirstGrade,
    HighSecondGrade,
    HighThirdGrade,
};

enum SubjectType {
    SubjectChinese = 0,
    SubjectMath,
    SubjectEnglish,
    SubjectPolitics,
    SubjectHistory,
    SubjectGeography,
    SubjectChemistry,
    SubjectPhysics,
    SubjectBiology,
};

Q_DECLARE_METATYPE(HomePageType)
Q_DECLARE_METATYPE(GradeType)
Q_DECLARE_METATYPE(SubjectType)
