// The resources of zooming.exe, read back by Windows itself: the icon drawn by the system at
// the sizes the desktop asks for, against the window's icon picture; the version that
// Explorer's properties show; the manifest that Windows reads as it starts the program.
// Usage: windows_resources_test ZOOMING_EXE
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Before windows.h, whose colour macros have the names of the core's colour functions.
#include "viewer/Pictures.h"

#include <windows.h>

namespace {

// Loads the program named on the command line as data, without running it, and compares its icon,
// version and manifest with what the project expects. wmain stores the path here before the tests
// run, and they all read it. The Resources fixture maps the file anew for each test, and the icon
// and manifest tests look up their resources through that handle. The version test passes the path
// to the version functions instead.
std::wstring gProgram;

class Resources : public testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryExW(gProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "cannot read the resources of the program";
  }
  // GoogleTest calls this even when the assertion in SetUp failed, so module may still be null
  // here.
  void TearDown() override {
    if (module != nullptr) FreeLibrary(module);
  }
  HMODULE module = nullptr;
};

// The colours of the icon at size × size, drawn by the system on background, as 0x00BBGGRR.
std::vector<COLORREF> DrawnIcon(HICON icon, int size, COLORREF background) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  // A negative height puts the top row first in memory, so pixel (x, y) is at y * size + x.
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(background);
  const RECT all{0, 0, size, size};
  FillRect(dc, &all, brush);
  DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  // GDI may batch its drawing calls; the flush completes them before the bitmap's memory is read
  // directly.
  GdiFlush();
  std::vector<COLORREF> colours;
  const auto* pixels = static_cast<const DWORD*>(bits);
  for (int i = 0; i < size * size; ++i) {
    const DWORD p = pixels[i];  // 0xAARRGGBB
    // Red and blue change places: a stored 0x00123456 becomes the COLORREF 0x00563412.
    colours.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  }
  // A bitmap can't be deleted while selected into a DC, so the old one goes back first. Deleting
  // it also frees bits, which is why the colours were copied out.
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return colours;
}

class Icon : public Resources, public testing::WithParamInterface<int> {};

TEST_P(Icon, IsTheWindowsIconPictureWithItsTransparentPixelsClear) {
  const int size = GetParam();
  HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
  ASSERT_NE(icon, nullptr);
  const platform::TBitmapData picture = viewer::IconPicture();
  // Two backgrounds: a pixel that shows the background on both is transparent.
  for (const COLORREF background : {RGB(18, 52, 86), RGB(250, 240, 5)}) {
    const std::vector<COLORREF> drawn = DrawnIcon(icon, size, background);
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Nearest source pixel of the 32-wide picture: at size 256, x = 255 and y = 8 give column
        // 31 of row 1, index 63. Smoothed scaling would fail the exact comparison.
        const platform::TColor c = picture.Pixels[static_cast<size_t>(y * 32 / size) * 32 + x * 32 / size];
        const COLORREF expected = c == viewer::kIconTransparent ? background : static_cast<COLORREF>(c);
        const COLORREF got = drawn[static_cast<size_t>(y) * size + x];
        // Every mismatch is counted, but only the first five are printed.
        if (got != expected && ++wrong <= 5)
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << got << " instead of " << expected;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels wrong at " << size << " x " << size;
  }
  DestroyIcon(icon);
}

// Multiples of 32, so each source pixel covers a whole block: 1, 2, 4 or 8 pixels a side.
INSTANTIATE_TEST_SUITE_P(Sizes, Icon, testing::Values(32, 64, 128, 256));

TEST_F(Resources, VersionIsTheProjects) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(gProgram.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(gProgram.c_str(), 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each DWORD packs two numbers: 0x00010002 and 0x00030000 give "1.2.3". The fourth number isn't
  // compared.
  const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(version, ZOOMING_PROJECT_VERSION);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  for (const wchar_t* field : {L"ProductVersion", L"FileVersion"}) {
    wchar_t* text = nullptr;
    // The block's name is its language and code page in hexadecimal; the lookup fails if the
    // resource is compiled under another pair.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040C04B0\\") + field;
    ASSERT_TRUE(VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), std::wstring(version.begin(), version.end()));
  }
}

TEST_F(Resources, ManifestAsksForPerMonitorDensityAndTodaysControls) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
  // Resource data has no guaranteed terminating zero, so the length comes from SizeofResource.
  const std::string manifest(bytes, SizeofResource(module, found));
  // Matched byte for byte: even a change of spacing or attribute order within a part fails.
  for (const char* part : {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2",
                           "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
                           "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                           "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Removes GoogleTest's own flags from argv, so it must precede the argument count check.
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    fwprintf(stderr, L"usage: windows_resources_test ZOOMING_EXE\n");
    return 2;
  }
  gProgram = argv[1];
  return RUN_ALL_TESTS();
}
