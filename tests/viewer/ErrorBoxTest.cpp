// The standard error box: its text and title rules, the rule that never two boxes are open at
// once, with the test hook and with the real message box, and the real box's tie to the window
// it blocks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <new>
#include <vector>

#include <QGuiApplication>
#include <QWindow>

#include "platform/core/Application.h"
#include "platform/core/Form.h"
#include "platform/desktop/ErrorBoxFront.h"
#include "platform/qt/QtWidget.h"

namespace {

using platform::TApplication;

struct TextCase {
  std::string message;
  std::string shown;
};

class ErrorText : public testing::TestWithParam<TextCase> {};

TEST_P(ErrorText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt) {
  EXPECT_EQ(TApplication::ErrorText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorText,
    testing::Values(TextCase{"abc", "abc."}, TextCase{"abc.", "abc."}, TextCase{"abc!", "abc!"},
                    TextCase{"a)", "a)"}, TextCase{"5", "5."}, TextCase{"", ""},
                    TextCase{"abc ", "abc "}, TextCase{"abc-", "abc-"}, TextCase{"abc/", "abc/."},
                    TextCase{"Impossible d'ouvrir le fichier 3.jpg", "Impossible d'ouvrir le fichier 3.jpg."},
                    // a UTF-8 letter: its last byte is 0x80 or more
                    TextCase{"caf\xC3\xA9", "caf\xC3\xA9."}));

struct TitleCase {
  std::string path;
  std::string title;
};

class TitleFromExeName : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleFromExeName, DropsFolderAndEverythingFromTheFirstFullStop) {
  EXPECT_EQ(TApplication::TitleFromExeName(GetParam().path), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TitleFromExeName,
    testing::Values(TitleCase{"/usr/bin/zooming", "Zooming"}, TitleCase{"ZOOMING.EXE", "Zooming"},
                    TitleCase{"my.prog.bin", "My"}, TitleCase{"./a/b/Zoom-Ing", "Zoom-ing"},
                    TitleCase{"/opt/app.d/zOOM", "Zoom"}, TitleCase{"zooming", "Zooming"},
                    TitleCase{"/usr/bin/.hidden", ""}, TitleCase{"", ""}, TitleCase{"/", ""}));

// Makes an application object named after argv0, as the program's own would be.
class ErrorBox : public testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<TApplication>(argc, argv);
    // As the viewer's main does.
    platform::KeepErrorBoxesInFront();
  }
  void TearDown() override { app.reset(); }

  char name[16] = "/opt/ZOOMING.x";
  char* argv[2] = {name, nullptr};
  int argc = 1;
  std::unique_ptr<TApplication> app;
};

TEST_F(ErrorBox, TitleComesFromTheProgramFileName) {
  EXPECT_EQ(app->Title(), "Zooming");
  std::vector<std::string> titles;
  app->SetErrorBox([&](const std::string& title, const std::string&) { titles.push_back(title); });
  app->HandleException(std::runtime_error("x"));
  EXPECT_EQ(titles, std::vector<std::string>{"Zooming"});
}

TEST_F(ErrorBox, RunningOutOfMemoryIsToldInTheProgramsWordsWhereverItHappened) {
  std::vector<std::string> shown;
  app->SetErrorBox([&](const std::string&, const std::string& text) { shown.push_back(text); });
  platform::Guarded([] { throw std::bad_alloc(); });
  platform::Guarded(platform::TReport::AfterPaint, [] { throw std::bad_array_new_length(); });
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, (std::vector<std::string>{"Mémoire insuffisante.", "Mémoire insuffisante."}));
}

TEST_F(ErrorBox, AReportWhileABoxIsOpenWaitsAndIsShownOnce) {
  std::vector<std::string> shown;
  int open = 0;
  int mostOpen = 0;
  app->SetErrorBox([&](const std::string&, const std::string& text) {
    ++open;
    mostOpen = std::max(mostOpen, open);
    shown.push_back(text);
    if (shown.size() == 1) {
      // The message on show, reported again (another frame failing the same way), waits too.
      app->ShowException("first");
      app->ShowException("second");
      app->ShowException("second");
      app->HandleException(std::runtime_error("third"));
      // Nothing else may have been shown while this box is open.
      EXPECT_EQ(shown, std::vector<std::string>{"first."});
    }
    --open;
  });
  app->ShowException("first");
  EXPECT_EQ(mostOpen, 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"first.", "first.", "second.", "third."}));

  // Once shown, the same message reported again is shown again.
  app->ShowException("second");
  EXPECT_EQ(shown.back(), "second.");
  EXPECT_EQ(shown.size(), 5u);
}

TEST_F(ErrorBox, AReportMadeWhilePaintingIsShownAfterThePaintReturns) {
  std::vector<std::string> shown;
  app->SetErrorBox([&](const std::string&, const std::string& text) { shown.push_back(text); });
  app->HandleException(std::runtime_error("later"), platform::TReport::AfterPaint);
  EXPECT_TRUE(shown.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, std::vector<std::string>{"later."});
}

TEST_F(ErrorBox, AReportStillWaitingWhenTheApplicationGoesIsDropped) {
  int shown = 0;
  app->SetErrorBox([&](const std::string&, const std::string&) { ++shown; });
  app->HandleException(std::runtime_error("too late"), platform::TReport::AfterPaint);
  app.reset();
  QCoreApplication::processEvents();  // must not reach the freed application
  EXPECT_EQ(shown, 0);
}

// The real message box: a timer watches for the modal box, reads it and presses OK.
TEST_F(ErrorBox, RealBoxesOpenOneAfterAnother) {
  QApplication::setQuitOnLastWindowClosed(false);
  struct Seen {
    std::string title, text;
    int boxesOnShow;
    bool critical;
  };
  std::vector<Seen> seen;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Each box is a new one, though it may stand at the address of the last.
    if (box == nullptr || !box->isVisible() || box->property("seen").toBool()) return;
    box->setProperty("seen", true);
    int onShow = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible()) ++onShow;
    }
    seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(), onShow,
                    box->icon() == QMessageBox::Critical});
    if (seen.size() == 1) {
      app->ShowException("second");
      app->ShowException("second");
    }
    if (seen.size() > 5) {
      ADD_FAILURE() << "too many boxes";
      poll.stop();
    }
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    ASSERT_EQ(box->buttons().size(), 1);
    ok->click();
  });
  poll.start();
  app->ShowException("first");
  poll.stop();

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, "first.");
  EXPECT_EQ(seen[1].text, "second.");
  for (const Seen& s : seen) {
    EXPECT_EQ(s.title, "Zooming");
    EXPECT_EQ(s.boxesOnShow, 1);
    EXPECT_TRUE(s.critical);
  }
  QApplication::setQuitOnLastWindowClosed(true);
}

// The real box and the main window it blocks: the box is the window's child (its transient
// window on every platform) and the window is on show under it, also when the error comes while
// the window is being created; the window taking the keyboard brings the box back.
struct OwnerCase {
  const char* name;
  bool duringCreation;  // raised by OnCreate, before the window was shown
};

class BoxOwner : public ErrorBox, public testing::WithParamInterface<OwnerCase> {};

struct PlainWindow : platform::TForm {
  using TForm::TForm;
};
struct FailingWindow : platform::TForm {
  explicit FailingWindow(platform::TComponent* owner) : TForm(owner) {
    OnCreate = [](platform::TObject*) { throw std::runtime_error("Impossible d'ouvrir le fichier 1.jpg"); };
  }
};

TEST_P(BoxOwner, TheBoxBelongsToTheShownMainWindowAndComesBackWhenThatWindowIsActivated) {
  QApplication::setQuitOnLastWindowClosed(false);
  platform::TForm* form = nullptr;
  struct Seen {
    bool parented = false, transient = false, windowShown = false, backInFront = false;
  } seen;
  int boxes = 0;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || box->windowHandle() == nullptr || form == nullptr) return;
    poll.stop();
    ++boxes;
    QWidget* window = platform::QtWidget(*form);
    seen.parented = box->parentWidget() == window;
    seen.transient = box->windowHandle()->transientParent() == window->windowHandle();
    seen.windowShown = window->isVisible();
    // As a click on the blocked window would: it becomes the active window.
    window->windowHandle()->requestActivate();
    seen.backInFront = QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == box->windowHandle(); }, 2000) &&
                       box->isVisible();
    box->button(QMessageBox::Ok)->click();
  });
  poll.start();
  // As the program creates its main window.
  if (GetParam().duringCreation) {
    FailingWindow* window = nullptr;
    form = nullptr;
    QTimer::singleShot(0, [&] { form = window; });
    app->CreateForm(window);
  } else {
    PlainWindow* window = nullptr;
    app->CreateForm(window);
    form = window;
    form->Show();
    app->ShowException("later");
  }
  poll.stop();
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(seen.parented);
  EXPECT_TRUE(seen.transient);
  EXPECT_TRUE(seen.windowShown) << "the box opened before its window";
  EXPECT_TRUE(seen.backInFront) << "the box stayed behind its window";
  EXPECT_TRUE(platform::QtWidget(*form)->isVisible());
  QApplication::setQuitOnLastWindowClosed(true);
}

INSTANTIATE_TEST_SUITE_P(Window, BoxOwner,
                         testing::Values(OwnerCase{"WhileTheWindowIsCreated", true},
                                         OwnerCase{"WhileTheWindowIsOnShow", false}),
                         [](const testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

}  // namespace
