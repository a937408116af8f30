#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "windows.h"

namespace {

TEST(MessageBox, AutomationLogGetsOneLinePerBoxAndAnswersOk) {
  QTemporaryDir dir;
  const QString log = dir.filePath("boxes.log");
  setenv("WINQT_MESSAGEBOX_LOG", log.toUtf8().constData(), 1);
  EXPECT_EQ(MessageBoxW(nullptr, L"Load resource failed", L"Browser", MB_ICONERROR), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, L"File \"/tmp/\u6587.bin\" Downloaded successfully.\nnext",
                        L"File Download", MB_ICONINFORMATION),
            IDOK);
  unsetenv("WINQT_MESSAGEBOX_LOG");
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()),
            QString("Browser\tLoad resource failed\t0x10\n"
                    "File Download\tFile \"/tmp/\u6587.bin\" Downloaded successfully.\\nnext\t0x40\n"));
}

}  // namespace
