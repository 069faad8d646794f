// Printers: the printers of the system and a print job on one of them, or into a PDF file where
// the user chose a file (and always where no printer is installed).
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include <memory>

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class TPrinter : public TObject {
public:
    TPrinter();
    ~TPrinter() override;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The names of the installed printers; empty where there are none.
    TStrings* Printers();
    // The printer the job goes to, an index into Printers; -1 sends it into the PDF file FileName.
    // Starts at the system's default printer, or -1 where none is installed.
    int PrinterIndex();
    void SetPrinterIndex(int value);
    // The PDF file a job goes into while PrinterIndex is -1. The file appears whole when the job
    // ends and is left as it was when the job is aborted or fails.
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& value) { FFileName = value; }
    // The job's name in the printer's queue and the PDF's title.
    const String& Title() const { return FTitle; }
    void SetTitle(const String& value) { FTitle = value; }

    // The paper of the next page to begin (BeginDoc or NewPage), in millimetres as the page lies:
    // wider than high is landscape. Stands for the paper and orientation of the printer's settings.
    void SetPaperSize(double widthMM, double heightMM);

    // Raises EPrinter when the printer or the file cannot be opened; nothing has been written then.
    void BeginDoc();
    void NewPage();
    // Finishes the job: the pages go to the printer, or the PDF file takes its name.
    void EndDoc();
    // Drops the job: nothing is printed and no file is written.
    void Abort();
    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    // The page being drawn, from 1.
    int PageNumber() const { return FPageNumber; }

    // Draws on the page being printed, in device pixels; valid between BeginDoc and EndDoc.
    TCanvas* Canvas();
    int PageWidth() const;
    int PageHeight() const;
    // Device pixels per inch.
    int Resolution() const;

private:
    struct Job;
    void EndJob();

    std::unique_ptr<TStringList> FPrinters;
    int FPrinterIndex = -2;  // -2: not yet looked up
    String FFileName;
    String FTitle;
    double FPaperWidth = 210;
    double FPaperHeight = 297;
    bool FPrinting = false;
    bool FAborted = false;
    int FPageNumber = 0;
    std::unique_ptr<Job> FJob;
};

// The application's printer, made at first use.
TPrinter* Printer();
// Puts another printer object in place of the application's and answers the previous one, whose
// ownership passes to the caller (null when none was made yet).
TPrinter* SetPrinter(TPrinter* printer);
