// The program that the end-to-end test on a managed desktop starts: the Linux viewer of this
// build, or the file its command line names; a Windows program (NAME.exe) runs under Wine. And
// the installer of the Windows program, when one is given.
#pragma once

#include <QString>
#include <QStringList>

namespace e2e {

void SetProgramUnderTest(const QString& path);
// Whether the program is a Windows one, started by wine.
bool UnderWine();
// What starts the program: its file, or wine with the file as its first argument.
QString ProgramCommand();
QStringList ProgramCommandArguments();

void SetInstallerUnderTest(const QString& path);
// Empty when none was given.
QString InstallerUnderTest();

}  // namespace e2e
