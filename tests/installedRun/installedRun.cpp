// The main window as the installed program builds it, run from the folder
// it is copied into (the installed program's own), for the installed-tree
// test. It opens the start-up project, moves its first item 10 mm to the
// right and saves with Ctrl+S, moves it 10 mm more and closes the window
// answering Yes to the close question. Prints, one per line:
//   project PATH         the project the window opened
//   save RESULT          "saved" or "failed", then the messages shown
//   close RESULT         "saved" or "failed"
//   messages N           how many messages the window showed in all
#include "common/commandManager.h"
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "scriptedSeam.h"
#include "testSupport.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/mainDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextStream>

namespace {
bool moveFirstItem(MainDialog &window, double dx)
{
    DataManager *document = DataManager::instance();
    if (document->getItemList().isEmpty())
        return false;
    GraphicsFlexibleFrame *frame = document->getItemList().first()->getFrame();
    window.getScene()->clearFrameSelection();
    frame->setSelected(true);
    frame->savePrevRect();
    frame->savePrevAngle();
    frame->setPosX(frame->getPosX() + dx);
    window.getCommandManager()->shapeChangeCommand(true);
    return !document->isSaved();
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestSupport::initResources();
    SysParam::instance()->load();
    QTextStream out(stdout);
    ScriptedSeam seam;
    MainDialog window;
    DataManager *document = DataManager::instance();
    out << "project " << document->getProjectPath() << "\n";

    if (!moveFirstItem(window, 10))
        return 2;
    QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(window.getScene(), &save);
    out << "save " << (document->isSaved() ? "saved" : "failed") << "\n";

    if (!moveFirstItem(window, 10))
        return 2;
    seam.answer(QMessageBox::Yes);
    const bool closed = window.close();
    out << "close " << (closed && document->isSaved() ? "saved" : "failed") << "\n";
    for (const ScriptedSeam::Message &message : seam.messages)
        out << "message " << message.text.simplified() << "\n";
    out << "messages " << seam.messages.size() << "\n";
    return 0;
}
