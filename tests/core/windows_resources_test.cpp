// Windows only: the resources of both programs read back from the built executables: the icon,
// the version information from the project's version, and the manifest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/utf8_path.h"

namespace {

using testing::HasSubstr;

struct Module {
  HMODULE handle;
  explicit Module(const std::string& path)
      : handle(LoadLibraryExW(platform::path_from_utf8(path).c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~Module() {
    if (handle) FreeLibrary(handle);
  }
  // The bytes of resource 1 of `type`; empty when there is none.
  std::string resource(LPCWSTR type) const {
    HRSRC found = FindResourceW(handle, MAKEINTRESOURCEW(1), type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(handle, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(handle, found)) : std::string();
  }
};

// The value of a string of the version information (its one language block).
std::string version_string(const std::vector<char>& info, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring key = std::wstring(L"\\StringFileInfo\\000004B0\\") + name;
  if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) ||
      length == 0)
    return {};
  return platform::utf8_of(std::filesystem::path(std::wstring(value, length - 1)));
}

TEST(WindowsResources, BothProgramsCarryIconVersionAndManifest) {
  struct Program {
    std::string path, file_name;
  };
  for (const Program& p :
       {Program{QUOREL_EDITOR_PATH, "quorel.exe"}, Program{QUOREL_CLI_PATH, "quorel-cli.exe"}}) {
    SCOPED_TRACE(p.file_name);
    const Module module(p.path);
    ASSERT_NE(module.handle, nullptr) << p.path;

    // The manifest: version 6 of the common controls, long paths, no elevation, and aware of
    // the system's resolution (the editor scales itself).
    const std::string manifest = module.resource(MAKEINTRESOURCEW(24));
    EXPECT_THAT(manifest,
                HasSubstr(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"));
    EXPECT_THAT(manifest, HasSubstr(">true</longPathAware>"));
    EXPECT_THAT(manifest, HasSubstr(R"(level="asInvoker")"));
    EXPECT_THAT(manifest, HasSubstr(">true</dpiAware>"));
    EXPECT_THAT(manifest, HasSubstr(">system</dpiAwareness>"));

    // The icon, with the sizes Explorer and the title bar take.
    const std::string group = module.resource(MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    const int count = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5])
                                                                 << 8;
    std::vector<int> sizes;
    for (int i = 0; i < count && 6 + 14 * (i + 1) <= static_cast<int>(group.size()); ++i) {
      const int width = static_cast<unsigned char>(group[6 + 14 * i]);
      sizes.push_back(width == 0 ? 256 : width);
    }
    EXPECT_THAT(sizes, testing::IsSupersetOf({16, 32, 48, 256}));
    const std::wstring wide = platform::path_from_utf8(p.path).wstring();
    EXPECT_GE(ExtractIconExW(wide.c_str(), -1, nullptr, nullptr, 0), 1u);

    // The version information, from the project's version.
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(wide.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string version = QUOREL_VERSION;
    const int major = std::stoi(version), minor = std::stoi(version.substr(version.find('.') + 1));
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(major << 16 | minor));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(version_string(info, L"ProductVersion"), version);
    EXPECT_EQ(version_string(info, L"FileVersion"), version);
    EXPECT_EQ(version_string(info, L"ProductName"), "Quorel");
    EXPECT_EQ(version_string(info, L"OriginalFilename"), p.file_name);
    EXPECT_THAT(version_string(info, L"LegalCopyright"), HasSubstr("AGPL"));
  }
}

}  // namespace
