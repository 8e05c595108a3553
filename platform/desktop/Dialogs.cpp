// The folder chooser, over Qt's file dialog.
#include "platform/desktop/Dialogs.h"

#include <QFile>
#include <QFileDialog>

namespace platform {

bool SelectDirectory(const std::string& caption, const std::string& start, std::string& chosen) {
  // No parent: it opens before the program has a window. The static call lets Qt use the
  // platform's dialog (the portal's, the desktop theme's) where there is one.
  const QString folder = QFileDialog::getExistingDirectory(nullptr, QString::fromStdString(caption),
                                                           QFile::decodeName(start.c_str()),
                                                           QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return false;
  chosen = QFile::encodeName(folder).toStdString();
  return true;
}

}  // namespace platform
