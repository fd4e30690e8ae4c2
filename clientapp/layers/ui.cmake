# kobalu_ui: the windows, pages, dialogs and rooms, the common widgets and the
# launchers of the companion programs, in two object libraries:
#   kobalu_ui_start  what the program needs up to its login page: the common
#                    widgets, launchers, login page, title bar, the top-level
#                    window and all compiled-in resources;
#   kobalu_ui_pages  the page after a login with its tabs and rooms and the
#                    chat view, and with them Qt WebEngine, Qt Multimedia,
#                    GStreamer and (through the echo socket) Qt WebSockets.
# The program links the first and loads the second as the module KobaluPages
# (MainWindow/MainPage.h) at the first login, so that the login page loads
# none of those libraries. The tests link both as kobalu_ui.
# A new folder of pages is one more kobalu_layer_sources call.
kobalu_layer(kobalu_ui_start OBJECT LINK kobalu_logic Qt5::Widgets Qt5::Xml)
target_link_libraries(kobalu_ui_start PRIVATE qt5keychain)
kobalu_layer(kobalu_ui_pages OBJECT LINK
  kobalu_ui_start kobalu_echo kobalu_liveav
  Qt5::Multimedia Qt5::MultimediaWidgets Qt5::WebEngineWidgets Qt5::WebChannel)
set_target_properties(kobalu_ui_start kobalu_ui_pages PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(kobalu_ui INTERFACE)
target_link_libraries(kobalu_ui INTERFACE kobalu_ui_start kobalu_ui_pages)
target_sources(kobalu_ui INTERFACE $<TARGET_OBJECTS:kobalu_ui_start> $<TARGET_OBJECTS:kobalu_ui_pages>)

kobalu_layer_sources(kobalu_ui_start widgets
  FittedLabel.cpp FittedLabel.h
  ScaledPixmap.cpp ScaledPixmap.h
  OutsidePicture.cpp OutsidePicture.h
  WidgetStyle.cpp WidgetStyle.h
  DialogMessage.cpp DialogMessage.h
  UIToast.cpp UIToast.h
  UICommon.cpp UICommon.h
  UIFramelessWindow.cpp UIFramelessWindow.h
  UILoadPage.cpp UILoadPage.h
  UISliderVolume.cpp UISliderVolume.h
  PictureViewer.cpp PictureViewer.h
  UIImageViewer.cpp UIImageViewer.h
  LessonInfoDialogs.cpp LessonInfoDialogs.h
  UIEditControl.h
  UIViewControl.h)
kobalu_layer_sources(kobalu_ui_start launch
  ChildStart.cpp ChildStart.h
  StartExternalProcess.cpp StartExternalProcess.h
  StartVlcExeProcess.cpp StartVlcExeProcess.h
  QuestionPage.cpp QuestionPage.h)
kobalu_layer_sources(kobalu_ui_start Login
  SecretStore.cpp SecretStore.h
  LoginCfgInfo.cpp LoginCfgInfo.h
  UILogin.cpp UILogin.h)
kobalu_layer_sources(kobalu_ui_start TitleBar
  UITitleBar.cpp UITitleBar.h
  UITitleMenuAction.cpp UITitleMenuAction.h
  UITitleUserInfo.cpp UITitleUserInfo.h
  UITitleUpdateVersion.cpp UITitleUpdateVersion.h
  UITitleNoGames.cpp UITitleNoGames.h
  UIForbidGameMode.cpp UIForbidGameMode.h
  FeedbackDlg.cpp FeedbackDlg.h
  ContactDlg.cpp ContactDlg.h)
kobalu_layer_sources(kobalu_ui_start MainWindow
  MainPage.cpp MainPage.h
  UIWndManager.cpp UIWndManager.h)
kobalu_layer_sources(kobalu_ui_pages MainWindow
  OperateAdsType.h
  UIMainWindow.cpp UIMainWindow.h
  UIStatusBar.cpp UIStatusBar.h
  UIToolControl.cpp UIToolControl.h
  UIAdsorption.cpp UIAdsorption.h)
kobalu_layer_sources(kobalu_ui_pages MainWindow/FullTimeTutor
  TutorClock.cpp TutorClock.h
  TutorSettings.cpp TutorSettings.h
  OptionStrip.cpp OptionStrip.h
  UIFullTimeTutor.cpp UIFullTimeTutor.h
  UIHomePage.cpp UIHomePage.h
  UITimeTable.cpp UITimeTable.h
  UIFreeAppointment.cpp UIFreeAppointment.h)
kobalu_layer_sources(kobalu_ui_pages MainWindow/LiveView
  MsgType.h
  LiveViewSupport.cpp LiveViewSupport.h
  UILivePlayArea.cpp UILivePlayArea.h
  UIRenderAreaPlay.cpp UIRenderAreaPlay.h
  UIIllustrate.cpp UIIllustrate.h
  UIRenderAreaPush.cpp UIRenderAreaPush.h)
kobalu_layer_sources(kobalu_ui_pages MainWindow/RoomParts
  SelectedDevices.cpp SelectedDevices.h
  DeviceLook.cpp DeviceLook.h
  NetStatusUi.cpp NetStatusUi.h
  UIToolBar.cpp UIToolBar.h
  UISuperChild.cpp UISuperChild.h
  QueueRows.cpp QueueRows.h
  UIMicQueue.cpp UIMicQueue.h
  UIWatchQueue.cpp UIWatchQueue.h
  UICamera.cpp UICamera.h
  UIChat.cpp UIChat.h
  VideoStack.cpp VideoStack.h
  LiveStudio.cpp LiveStudio.h)
kobalu_layer_sources(kobalu_ui_pages MainWindow/HomeWorkTime
  HomeWorkTypes.h
  HomeWorkLinks.cpp HomeWorkLinks.h
  HomeWorkWidgets.cpp HomeWorkWidgets.h
  HomeWorkVisits.h
  ListLifetime.cpp ListLifetime.h
  ListRequest.cpp ListRequest.h
  PictureQueue.cpp PictureQueue.h
  ListenStudioLink.cpp ListenStudioLink.h
  CFlip.cpp CFlip.h
  DetailWidgets.cpp DetailWidgets.h
  IssueAnswersItem.cpp IssueAnswersItem.h
  UIVideoCoursesItem.cpp UIVideoCoursesItem.h
  UIHomeWorkTitleBar.cpp UIHomeWorkTitleBar.h
  UICounselingMethodPage.cpp UICounselingMethodPage.h
  UIGradeSelectPage.cpp UIGradeSelectPage.h
  UISubjectSelectPage.cpp UISubjectSelectPage.h
  SymbolPalette.cpp SymbolPalette.h
  UIDetailsInput.cpp UIDetailsInput.h
  UIDetailsPage.cpp UIDetailsPage.h
  UIWaitPage.cpp UIWaitPage.h
  UIQuestionInfPage.cpp UIQuestionInfPage.h
  UISimilarIssuesPage.cpp UISimilarIssuesPage.h
  UISimilarIssueDetail.cpp UISimilarIssueDetail.h
  UIRelatedCoursesPage.cpp UIRelatedCoursesPage.h
  UIHomeWorkTime.cpp UIHomeWorkTime.h)
kobalu_layer_sources(kobalu_ui_pages MainWindow/ListenStudio
  UIListenAreaPlay.cpp UIListenAreaPlay.h
  UIListenToolBar.cpp UIListenToolBar.h
  UIListenStudio.cpp UIListenStudio.h)
kobalu_layer_sources(kobalu_ui_pages MainWindow/TutorStudio
  UITutorStudio.cpp UITutorStudio.h)
kobalu_layer_sources(kobalu_ui_pages MainWindow/HomeWorkTimeStudio
  HomeWorkTimeStudio.cpp HomeWorkTimeStudio.h)
# The rooms' chat view: a web page on Qt WebEngine with its channel to the client.
kobalu_layer_sources(kobalu_ui_pages web
  ChatPictures.cpp ChatPictures.h
  CtrlWebPage.cpp CtrlWebPage.h
  CtrlHtmlObj.cpp CtrlHtmlObj.h
  CtrlWebView.cpp CtrlWebView.h
  QMsgTextEdit.cpp QMsgTextEdit.h)
kobalu_layer_sources(kobalu_ui_start resources
  shell.qrc
  homework.qrc
  liveview.qrc
  roomparts.qrc
  titlebar.qrc
  tutor.qrc
  widgets.qrc)
include(${CMAKE_CURRENT_SOURCE_DIR}/resources/translation.cmake)
