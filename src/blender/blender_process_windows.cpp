/*
 * Starts programs through CreateProcessW, converting UTF-8 text to wide strings and building a
 * command line that the C runtime splits back into the same arguments. A hidden run gets an
 * inheritable pipe write end as its standard output and error, with a handle list limiting
 * inheritance to that one handle. The parent reads the pipe to its end, then fetches the exit
 * code. System error codes become UTF-8 messages for Error text.
 */
#include <windows.h>

#include "blender/blender_process.hpp"

namespace {
std::wstring wide(const std::string& utf8) {
  // The first call measures the wide length and the second fills the string; empty input gives an
  // empty result.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

std::string systemText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // n is the number of characters FormatMessageW wrote; it is zero on failure, which gives an
  // empty message.
  std::wstring message(text ? text : L"", n);
  LocalFree(text);
  // Trailing periods, CR and LF are trimmed so the text can sit inside a longer message.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.pop_back();
  int size = WideCharToMultiByte(CP_UTF8, 0, message.data(), int(message.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, message.data(), int(message.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// One argument quoted so that the C runtime's command-line parser gives it
// back unchanged.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  // A non-empty argument without space, tab or quote goes in bare; an empty argument must be
  // quoted, or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t slashes = 0;
  for (wchar_t c : arg) {
    // Backslashes are counted and held back, because their meaning depends on what follows them.
    if (c == L'\\') {
      slashes++;
      continue;
    }
    // Before a quote, n backslashes become 2n plus one that escapes the quote, so one backslash
    // then a quote is written as three backslashes then the quote; before any other character they
    // stay as they are.
    line.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    line += c;
  }
  // Trailing backslashes are doubled so the closing quote is not escaped: an argument ending in
  // one backslash gets two before the quote.
  line.append(slashes * 2, L'\\');
  line += L'"';
}

std::wstring commandLine(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line;
  appendQuoted(line, wide(program));
  for (const std::string& a : args) appendQuoted(line, wide(a));
  return line;
}

// Starts the program; with output set, hidden, its standard output and error
// on that handle and no other handle inherited.
Result<PROCESS_INFORMATION> create(const std::string& program, const std::vector<std::string>& args, HANDLE output) {
  std::wstring line = commandLine(program, args);
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  std::vector<char> attributeBytes;
  // The handle list for the inheritance attribute; it is read only when output is set.
  HANDLE inherited[] = {output};
  if (output) {
    // In hidden mode the window is hidden and standard input gets no handle.
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    info.StartupInfo.wShowWindow = SW_HIDE;
    info.StartupInfo.hStdInput = nullptr;
    info.StartupInfo.hStdOutput = output;
    info.StartupInfo.hStdError = output;
    SIZE_T size = 0;
    // This first call only reports the buffer size needed for one attribute; its failure is
    // expected.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributeBytes.resize(size);
    info.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBytes.data());
    // Limits inheritance to the pipe's write end, even though handle inheritance is switched on,
    // so other inheritable handles of this process stay out of the child.
    if (!InitializeProcThreadAttributeList(info.lpAttributeList, 1, 0, &size) ||
        !UpdateProcThreadAttribute(info.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                   sizeof inherited, nullptr, nullptr))
      return fail(fmt::format("start {}: {}", program, systemText(GetLastError())));
    flags |= EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW;
  }
  PROCESS_INFORMATION process{};
  // The program is given both as the application name, so no search takes place, and as the first
  // word of the command line; line is passed as a writable buffer because CreateProcessW may
  // change it.
  BOOL started = CreateProcessW(wide(program).c_str(), line.data(), nullptr, nullptr, output ? TRUE : FALSE, flags,
                                nullptr, nullptr, &info.StartupInfo, &process);
  // Read before DeleteProcThreadAttributeList, which could overwrite the last error.
  DWORD error = GetLastError();
  if (info.lpAttributeList) DeleteProcThreadAttributeList(info.lpAttributeList);
  if (!started) return fail(fmt::format("start {}: {}", program, systemText(error)));
  // Only the process handle is returned; the thread handle is not needed.
  CloseHandle(process.hThread);
  return process;
}
}  // namespace

Result<> startProgram(const std::string& program, const std::vector<std::string>& args) {
  auto process = create(program, args, nullptr);
  if (!process) return fail(process.error());
  // startProgram does not wait; closing the handle leaves the process running.
  CloseHandle(process->hProcess);
  return {};
}

HiddenRun runHidden(const std::string& program, const std::vector<std::string>& args) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
    return {"", fail(fmt::format("pipe: {}", systemText(GetLastError())))};
  // The read end is not inherited, so only this process holds it.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  auto process = create(program, args, writeEnd);
  // Closing this process's copy of the write end lets ReadFile fail once the child and anything it
  // passed the handle to have closed it, which ends the loop.
  CloseHandle(writeEnd);
  HiddenRun run;
  if (!process) {
    CloseHandle(readEnd);
    run.outcome = fail(process.error());
    return run;
  }
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n > 0) run.output.append(buf, n);
  CloseHandle(readEnd);
  WaitForSingleObject(process->hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process->hProcess, &code);
  CloseHandle(process->hProcess);
  // Any nonzero exit code becomes the error, printed in decimal; there is no separate case for
  // crashes as on Linux.
  if (code != 0) run.outcome = fail(fmt::format("exit status {}", code));
  return run;
}
