#pragma once
// What the student chose on the docking wait panel; the homework tab's wait
// page carries it out.

#include <QMetaType>

enum OperateAdsType {
    OperateViewQuestion = 0,
    OperateViewSimilar = 1,
    OperateViewCourses = 2,
    OperateTransformText = 3,
    OperateListen = 4,
    OperateDeleteQuestion = 5,
};

Q_DECLARE_METATYPE(OperateAdsType)
