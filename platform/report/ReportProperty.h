// Published properties of the generators' components: REPORT_PROPERTY(bool, ShowDialog, true)
// declares ShowDialog(), SetShowDialog(v) and the field holding the value, starting at the default.
// It leaves the class body in its private part.
#pragma once

#define REPORT_PROPERTY(Type, Name, Default)          \
public:                                               \
    Type Name() const { return F##Name; }             \
    void Set##Name(Type value) { F##Name = value; }   \
                                                      \
private:                                              \
    Type F##Name = Default;
