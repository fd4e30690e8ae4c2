#pragma once
// Reply records carried by the typed signals of BusinessLogicManager. Plain
// values: default-constructed records have empty texts and zero numbers.

#include <QMetaType>
#include <QString>
#include <vector>

// One entry of the tutoring-time list.
struct UserTutorTime {
    QString grade;
    QString tutor_time; // integer of the reply, kept as decimal text
    QString fail_time;
};

// One booked one-to-one lesson.
struct PersonalItemInf {
    QString s_time;
    QString e_time;
    QString class_information;
    QString stage;
    QString subject;
    QString user_name;
    QString nick_name;
    QString teacher_id;
    QString picture;
    QString lessonid;
    QString roomid;
    QString stream;
    int status = 0;
};

// One student in a room's microphone queue.
struct MicElement {
    QString student_user_id;
    QString student_nick_name;
    QString reg_time;
    QString agree_talk_time;
    QString channel;
    QString ask_id;
    QString client_type;
    QString vip;
};

// One listener of a room.
struct WatchElement {
    QString uid;
    QString nick_name;
    QString client_type;
    QString vip;
};

// The record of one live room.
struct RoomInfo {
    QString id;
    QString title;
    QString stream;
    QString room_info;
    QString star_name;
    QString star_age;
    QString star_level;
    QString star_info;
    QString voice;
    QString close_talk;
    QString user_name;
    QString watch_num;
    QString auto_chat;
    QString aliyun_rtmp_video_url;
    QString aliyun_rtmp_record_url;
    QString aliyun_rtmp_url;
    QString teacher_uid;
};

// One subject a grade can ask in.
struct SubjectList {
    QString num;
    QString subject;
    QString img;
    QString listen;
    QString submit;
    QString even_wheat;
};

// The student's question as the service keeps it.
struct SubmitQuestionInf {
    QString grade;
    QString course;
    int start_time = 0;
    int estimation_time = 0;
    QString live_room;
    QString similar;
    QString similar_course;
    QString status;
    int ask_id = 0;
    QString title;
    QString peak_period;
    QString invite;
    int invite_time = 0;
    QString is_invite_alert;
    QString start_name;
    QString stream;
    int room_id = 0;
};

// The detail of the student's own question.
struct ViewQuestionInf {
    QString id;
    QString ask_title;
    QString ask_content;
    QString ask_time;
    QString class_; // reply key "class"
    QString subject;
    QString ask_pic;
};

// One related course.
struct RelatedVideoItem {
    int id = 0; // not filled by the reply
    QString title;
    QString photo;
    QString description; // not filled by the reply
    QString videourl;
    QString teacher;  // not filled by the reply
    QString duration; // not filled by the reply
};

// One page of courses related to a question.
struct RelatedVideoList {
    QString type; // not filled by the reply
    QString state;
    QString message;
    QString page; // not filled by the reply
    QString list_total;
    std::vector<RelatedVideoItem> data_list;
};

// The addresses of one course video by definition.
struct VideoUrlList {
    QString url_sd;
    QString url_hd;
    QString url_shd;
    QString url_current;
};

// One question like the student's, already answered.
struct SimilarIssueItem {
    QString user_name;
    int id = 0;
    QString titles;
    QString ask_answer_content;
    int answer_sum = 0;
    QString url;
    int is_record = 0;
    QString ask_answer_url;
    QString answer_sphoto;
    QString cover_path;
    QString ask_sphoto;
};

// One page of similar questions.
struct IssAllData {
    int page = 0;
    int num = 0;
    QString max;
    QString title;
    std::vector<SimilarIssueItem> data;
};

// One tutor's answer to a similar question.
struct IssueAnswerData {
    QString id;
    QString answer_name;
    QString answer_content;
    QString answer_time;
    QString answer_head;
    QString is_check;
    QString answer_pic;
    QString answer_count;
    QString grades;
    QString comment;
    QString status;
    QString record_url;
    QString record_type;
};

// One similar question with its answers.
struct IssueDetailData {
    QString id;
    QString ask_title;
    QString ask_content;
    QString is_answer;
    QString ask_time;
    QString class_; // reply key "class"
    QString subject;
    QString ask_pic;
    QString check_ask;
    QString recontxts;
    QString status;
    std::vector<IssueAnswerData> answer_list;
};

Q_DECLARE_METATYPE(UserTutorTime)
Q_DECLARE_METATYPE(std::vector<UserTutorTime>)
Q_DECLARE_METATYPE(PersonalItemInf)
Q_DECLARE_METATYPE(MicElement)
Q_DECLARE_METATYPE(WatchElement)
Q_DECLARE_METATYPE(RoomInfo)
Q_DECLARE_METATYPE(SubjectList)
Q_DECLARE_METATYPE(SubmitQuestionInf)
Q_DECLARE_METATYPE(ViewQuestionInf)
Q_DECLARE_METATYPE(RelatedVideoList)
Q_DECLARE_METATYPE(VideoUrlList)
Q_DECLARE_METATYPE(IssAllData)
Q_DECLARE_METATYPE(IssueDetailData)
