// A save under a typed name that the viewer writes under another name (the chosen type's
// extension): the cases, and the answer to the program's question whether to replace that file.
#pragma once

#include "support/Harness.h"
#include "vcl/SysUtils.h"
#include "workbench/SayMsgFm.h"

#include <functional>
#include <initializer_list>

enum class ReplaceAnswer { None, Yes, No, Esc };

struct ReplaceCase {
    const char* Typed;
    // The file the save writes, beside the typed one.
    const char* Written;
    // Whether that file is there before the save.
    bool WrittenExists;
    // None: no question may be asked.
    ReplaceAnswer Answer;
    // With the compressed type only (4.x).
    bool OnlyCompressed = false;
};

inline const char kOlderFile[] = "an older file";
inline const char kTypedFile[] = "a file of the typed name";

// The files a case starts from: the typed name always stands for an existing, unrelated file.
inline void PrepareReplaceCase(const ScratchDir& scratch, const ReplaceCase& c) {
    if (String(c.Typed) != c.Written) scratch.Write(c.Typed, kTypedFile);
    if (c.WrittenExists) scratch.Write(c.Written, kOlderFile);
}

// Answers the program's message box as the user would, by its buttons or by Esc, and keeps its
// caption and text.
inline std::function<void(TCustomForm*)> AnswerReplaceQuestion(ReplaceAnswer answer, String* told) {
    return [answer, told](TCustomForm* form) {
        auto* box = dynamic_cast<TfmSayMsg*>(form);
        ASSERT_NE(box, nullptr) << form->ClassName();
        *told = box->MsgCaption + ": " + box->MsgText;
        if (answer == ReplaceAnswer::Yes) vclClick(box->bbOk, 5, 5);
        else if (answer == ReplaceAnswer::No) vclClick(box->bbExit, 5, 5);
        else vclKey(box->ActiveControl(), VK_ESCAPE, 0, 27);
    };
}

// What the user must have been told before the file was replaced.
inline String ReplaceQuestionText(const String& fileName) {
    return "Сохранить отчет: Отчет будет сохранен в файл «" + fileName +
           "». Этот файл уже существует. Заменить его?";
}

// Runs each case's save (which queues the answer, if any, to the question into told and answers
// the file dialog with the typed name) and checks the question, the files and the name of the
// report shown, which changes only with a write.
inline void CheckReplaceCases(const ScratchDir& scratch, std::initializer_list<ReplaceCase> cases,
                              const String& reportFileName,
                              const std::function<void(const ReplaceCase& c, String* told)>& save) {
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        PrepareReplaceCase(scratch, c);
        const String before = reportFileName;
        String told;
        save(c, &told);
        const String written = scratch.File(c.Written);
        EXPECT_EQ(told, c.Answer == ReplaceAnswer::None ? String() : ReplaceQuestionText(written));
        if (String(c.Typed) != c.Written) {
            EXPECT_EQ(scratch.Read(c.Typed), kTypedFile) << "the typed file is left alone";
        }
        const bool replaced = c.Answer == ReplaceAnswer::None || c.Answer == ReplaceAnswer::Yes;
        EXPECT_EQ(FileExists(written) && scratch.Read(c.Written) != kOlderFile, replaced);
        EXPECT_EQ(reportFileName, replaced ? written : before);
    }
}
