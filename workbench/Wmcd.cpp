#include "workbench/Wmcd.h"

#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <algorithm>
#include <cstring>
#include <memory>

std::size_t WmcdCharCount(const String& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

bool WmcdSendOpenFile(const String& fileName) {
    if (WmcdCharCount(fileName) >= WmcdMaxNameChars) return true;
    if (!FileExists(fileName)) return true;
    auto record = std::make_unique<_TGMQWmcdMsgOrbelinOpenfile>();
    std::size_t length = std::min(fileName.size(), sizeof(record->Name) - 1);
    std::memcpy(record->Name, fileName.data(), length);

    COPYDATASTRUCT data;
    data.dwData = WmcdMsgOpenfileId;
    data.cbData = static_cast<DWORD>(std::strlen(record->Name) + 1);
    data.lpData = record.get();

    WPARAM sender = reinterpret_cast<WPARAM>(Application->Handle());
    HWND window = nullptr;
    bool answered = true;
    while ((window = FindWindowExA(nullptr, window, "TfmM", nullptr)) != nullptr) {
        SetLastError(ERROR_SUCCESS);
        if (SendMessageA(window, WM_COPYDATA, sender, reinterpret_cast<LPARAM>(&data)) == 0 &&
            GetLastError() == ERROR_TIMEOUT)
            answered = false;
    }
    return answered;
}

bool WmcdIsOpenfileId(ULONG_PTR dwData) {
    auto id = static_cast<DWORD>(dwData);
    return (id & 0xFFFu) == 0xFE6u && (id >> 16) == 0x50FAu;
}

String WmcdReadFileName(const COPYDATASTRUCT& data) {
    if (!data.lpData) return {};
    const char* text = static_cast<const char*>(data.lpData);
    return String(text, strnlen(text, data.cbData));
}
