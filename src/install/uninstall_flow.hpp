#pragma once
// The uninstall dialogue and removal, the same on every system.
#include "install/install_system.hpp"

inline constexpr char removeQuestion[] = "هل تريد إزالة Zelvori 3D من هذا الجهاز؟";
inline constexpr char dataQuestion[] =
    "هل تريد حذف بياناتك أيضًا (مفتاح Meshy وقائمة المنتجات)؟\n"
    "ملفات المجسّمات والصور في مجلد المستندات تبقى كما هي.";

// Asks, then removes the installation and, when the user agrees, the data
// folder. The library in Documents is never touched.
void uninstall(InstallSystem& system);
