#include "printing/cups/cups_printer_backend.h"

#include "printing/cups/cups_queue.h"
#include "printing/cups/print_server.h"
#include "printing/cups/socket_watch.h"

#include <QBuffer>
#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRect>
#include <QSizeF>

#include <cups/cups.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <string_view>

#include <unistd.h>

namespace kelvorin {

namespace {

// The resolution of a printer whose driver names none: what the print server itself
// takes for such a printer.
constexpr int kUnnamedResolution = 300;

std::string LastErrorText() {
    const char* text = cupsLastErrorString();
    return text != nullptr ? text : std::string();
}

struct DeleteMessage {
    void operator()(ipp_t* message) const { ippDelete(message); }
};
using Message = std::unique_ptr<ipp_t, DeleteMessage>;

// The printers of the server, as "queue" or "queue/instance", with the default marked;
// nothing when the server does not answer.
struct Destinations {
    std::vector<std::string> names;
    std::string defaultName;
};

std::string NameOf(const cups_dest_t& dest) {
    std::string name = dest.name;
    if (dest.instance != nullptr) {
        name += '/';
        name += dest.instance;
    }
    return name;
}

std::optional<Destinations> ReadDestinations(SocketWatch& watch, const PrintServerPlaces& places) {
    Connection server(watch, places);
    if (!server.Connected()) {
        // No print server named and none running on this machine: it has no printers. A
        // server named that cannot be reached is another matter.
        if (!server.Named() && !watch.Interrupted()) {
            return Destinations{};
        }
        return std::nullopt;
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(server.Step(), &dests);
    // No printer at all, and a server error: the list was never read.
    if (server.ServerSilent() || (count == 0 && cupsLastError() >= IPP_STATUS_ERROR_INTERNAL)) {
        cupsFreeDests(count, dests);
        return std::nullopt;
    }
    Destinations found;
    for (int i = 0; i < count; ++i) {
        found.names.push_back(NameOf(dests[i]));
        if (dests[i].is_default != 0) {
            found.defaultName = found.names.back();
        }
    }
    cupsFreeDests(count, dests);
    return found;
}

struct FreeDest {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct FreeDestInfo {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

// One destination with what the server said of it when it was chosen: its paper, its
// printable area and its resolution, all kept for the run.
class CupsPrinterDevice : public PrinterDevice {
public:
    CupsPrinterDevice(std::shared_ptr<SocketWatch> watch, PrintServerPlaces places,
                      cups_dest_t* dest, cups_dinfo_t* info, const cups_size_t& media, int dpi)
        : watch_(std::move(watch))
        , places_(std::move(places))
        , dest_(dest)
        , info_(info)
        , media_(media.media)
        , dpi_(dpi) {
        // Hundredths of millimetres. Qt recognises the standard sizes among them, so that
        // the page carries the paper's own name and exact size.
        const QPageSize paper(QSizeF(media.width, media.length) / 100.0, QPageSize::Millimeter);
        const QMarginsF margins(media.left / 100.0, media.top / 100.0, media.right / 100.0,
                                media.bottom / 100.0);
        layout_ = QPageLayout(paper, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
        const char* uri =
            cupsGetOption("printer-uri-supported", dest_->num_options, dest_->options);
        printerUri_ = uri != nullptr ? uri : std::string();
        resource_ = std::string("/printers/") + dest_->name;
    }

    int DpiX() const override { return dpi_; }
    int DpiY() const override { return dpi_; }

    // The page is made whole in memory before any job exists, so that nothing that may
    // fail lies between making the job and sending it.
    JobOutcome PrintPage(const std::string& documentName, const QImage& picture,
                         QSize printedSize) override {
        const QByteArray pdf = PdfPage(picture, printedSize);
        if (pdf.isEmpty()) {
            return {JobEnd::NotStarted, {}, 0};
        }
        Connection server(*watch_, places_);
        if (!server.Connected()) {
            return {JobEnd::ServerUnreachable, {}, 0};
        }
        cups_option_t* options = nullptr;
        const int optionCount = cupsAddOption("media", media_.c_str(), 0, &options);
        int job = 0;
        const ipp_status_t made = cupsCreateDestJob(server.Step(), dest_.get(), info_.get(), &job,
                                                    documentName.c_str(), optionCount, options);
        cupsFreeOptions(optionCount, options);
        if (job <= 0 || !Succeeded(made)) {
            if (server.ServerSilent()) {
                return {JobEnd::ServerUnreachable, {}, 0};
            }
            switch (made) {
            case IPP_STATUS_ERROR_NOT_FOUND:
                return {JobEnd::PrinterGone, LastErrorText(), 0};
            case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
                return {JobEnd::NotAccepting, LastErrorText(), 0};
            default:
                return {JobEnd::Refused, LastErrorText(), 0};
            }
        }

        JobOutcome sent = Send(server, job, documentName, pdf);
        sent.job = job;
        // A job that did not get its page must not print later, half made: cancelled now,
        // or, when the server does not answer, by the printer object once it does.
        if (sent.end != JobEnd::Queued && Cancel(job) == CancelResult::Done) {
            sent.job = 0;
        }
        return sent;
    }

    JobLook LookAt(int job) override {
        Connection server(*watch_, places_);
        JobLook look;
        JobStatus status{};
        std::vector<std::string> reasons;
        std::string message;
        if (!server.Connected()) {
            look.answered = false;
            return look;
        }

        Message request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, job);
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                     nullptr, "job-state");
        const Message jobAnswer(cupsDoRequest(server.Step(), request.release(), "/"));
        if (!jobAnswer) {
            // Without an answer the job's fate is unknown; a refusal means it cannot be
            // followed any more.
            look.answered = !server.ServerSilent();
            look.end = look.answered ? std::optional(JobEnd::JobLost) : std::nullopt;
            return look;
        }
        ipp_attribute_t* jobState = ippFindAttribute(jobAnswer.get(), "job-state", IPP_TAG_ENUM);
        if (!Succeeded(ippGetStatusCode(jobAnswer.get())) || jobState == nullptr) {
            look.end = JobEnd::JobLost;
            return look;
        }
        status.job = static_cast<ipp_jstate_t>(ippGetInteger(jobState, 0));

        request.reset(ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES));
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     printerUri_.c_str());
        static const char* const wanted[] = {"printer-state", "printer-state-reasons",
                                             "printer-state-message"};
        ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3,
                      nullptr, wanted);
        const Message printer(cupsDoRequest(server.Step(), request.release(), resource_.c_str()));
        if (!printer) {
            look.answered = !server.ServerSilent();
            look.end = look.answered ? std::optional(JobEnd::Refused) : std::nullopt;
            return look;
        }
        if (ippGetStatusCode(printer.get()) == IPP_STATUS_ERROR_NOT_FOUND) {
            look.end = JobEnd::PrinterGone;
            return look;
        }
        ipp_attribute_t* state = ippFindAttribute(printer.get(), "printer-state", IPP_TAG_ENUM);
        status.printer =
            state != nullptr ? static_cast<ipp_pstate_t>(ippGetInteger(state, 0)) : IPP_PSTATE_IDLE;
        if (ipp_attribute_t* list =
                ippFindAttribute(printer.get(), "printer-state-reasons", IPP_TAG_KEYWORD)) {
            for (int i = 0; i < ippGetCount(list); ++i) {
                reasons.emplace_back(ippGetString(list, i, nullptr));
            }
            status.printerPaused = ippContainsString(list, "paused") != 0;
        }
        if (ipp_attribute_t* text =
                ippFindAttribute(printer.get(), "printer-state-message", IPP_TAG_TEXT)) {
            message = ippGetString(text, 0, nullptr);
        }
        look.end = EndOf(status);
        if (!look.end) {
            look.waitingReason = WaitingReason(reasons, message);
        }
        return look;
    }

    CancelResult Cancel(int job) override {
        Connection server(*watch_, places_);
        if (!server.Connected()) {
            return CancelResult::ServerSilent;
        }
        const Message answer(
            cupsDoRequest(server.Step(), JobRequest(IPP_OP_CANCEL_JOB, job).release(), "/jobs/"));
        if (!answer) {
            return CancelResult::ServerSilent;
        }
        if (Succeeded(ippGetStatusCode(answer.get()))) {
            return CancelResult::Done;
        }
        // Refused: done only if the job has ended for good already, printed, cancelled or
        // aborted, by itself or by someone else. A server that has just started again may
        // not know its spooled jobs yet and refuses the job as unknown; by the time it is
        // asked about the job it may know it, waiting on a paused printer or held: such a
        // job is not gone, and is cancelled at a later look.
        Message request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, job);
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                     nullptr, "job-state");
        const Message state(cupsDoRequest(server.Step(), request.release(), "/"));
        if (!state) {
            return server.ServerSilent() ? CancelResult::ServerSilent : CancelResult::Refused;
        }
        ipp_attribute_t* jobState = ippFindAttribute(state.get(), "job-state", IPP_TAG_ENUM);
        const bool ended = Succeeded(ippGetStatusCode(state.get())) && jobState != nullptr &&
                           ippGetInteger(jobState, 0) >= IPP_JSTATE_CANCELED;
        return ended ? CancelResult::Done : CancelResult::Refused;
    }

private:
    // The page as a PDF at the printer's resolution, with its paper and printable area.
    QByteArray PdfPage(const QImage& picture, QSize printedSize) const {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi_);
        if (!writer.setPageLayout(layout_)) {
            return {};
        }
        QPainter painter;
        if (!painter.begin(&writer)) {
            return {};
        }
        // The pixels as they are: Qt would otherwise store the picture as JPEG, which
        // blurs the digits on the page.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        // Outside full-page mode the painter's origin is the printable area's corner.
        painter.drawImage(QRect(QPoint(0, 0), printedSize), picture);
        if (!painter.end()) {
            return {};
        }
        return pdf;
    }

    // A request about one job, by its address on the print server the program talks to,
    // on behalf of the user the program runs as.
    static Message JobRequest(ipp_op_t operation, int job) {
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                         ippPort(), "/jobs/%d", job);
        Message request(ippNewRequest(operation));
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name",
                     nullptr, cupsUser());
        return request;
    }

    // Sends the whole PDF as the job's one and last document.
    JobOutcome Send(Connection& server, int job, const std::string& documentName,
                    const QByteArray& pdf) {
        http_status_t status = cupsStartDestDocument(
            server.Step(), dest_.get(), info_.get(), job,
            documentName.empty() ? nullptr : documentName.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1);
        if (status == HTTP_STATUS_CONTINUE) {
            status = cupsWriteRequestData(server.Step(), pdf.constData(),
                                          static_cast<std::size_t>(pdf.size()));
        }
        const ipp_status_t finished =
            status == HTTP_STATUS_CONTINUE
                ? cupsFinishDestDocument(server.Step(), dest_.get(), info_.get())
                : IPP_STATUS_ERROR_INTERNAL;
        if (server.ServerSilent()) {
            return {JobEnd::ServerLost, {}, 0};
        }
        if (!Succeeded(finished)) {
            return {JobEnd::Refused, LastErrorText(), 0};
        }
        return {JobEnd::Queued, {}, 0};
    }

    std::shared_ptr<SocketWatch> watch_;
    const PrintServerPlaces places_;
    std::unique_ptr<cups_dest_t, FreeDest> dest_;
    std::unique_ptr<cups_dinfo_t, FreeDestInfo> info_;
    std::string media_;
    int dpi_;
    QPageLayout layout_;
    std::string printerUri_;
    std::string resource_;
};

// The destination's default resolution in dots per inch, or none.
std::optional<int> DefaultResolution(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
    ipp_attribute_t* resolution = cupsFindDestDefault(http, dest, info, "printer-resolution");
    if (resolution == nullptr) {
        return std::nullopt;
    }
    int down = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int across = ippGetResolution(resolution, 0, &down, &units);
    if (across <= 0) {
        return std::nullopt;
    }
    return units == IPP_RES_PER_CM ? static_cast<int>(std::lround(across * 2.54)) : across;
}

} // namespace

CupsPrinterBackend::CupsPrinterBackend(PrintServerPlaces places)
    : watch_(std::make_shared<SocketWatch>())
    , places_(std::move(places)) {}

std::optional<std::string> CupsPrinterBackend::DefaultPrinterName() {
    const std::optional<Destinations> destinations = ReadDestinations(*watch_, places_);
    if (!destinations) {
        return std::nullopt;
    }
    return destinations->defaultName;
}

std::optional<std::vector<std::string>> CupsPrinterBackend::InstalledPrinterNames() {
    std::optional<Destinations> destinations = ReadDestinations(*watch_, places_);
    if (!destinations) {
        return std::nullopt;
    }
    return std::move(destinations->names);
}

MadeDevice CupsPrinterBackend::MakeDevice(const std::string& printerName) {
    Connection server(*watch_, places_);
    if (!server.Connected()) {
        return {nullptr, false};
    }
    const std::size_t slash = printerName.find('/');
    const std::string queue = printerName.substr(0, slash);
    const std::string instance =
        slash == std::string::npos ? std::string() : printerName.substr(slash + 1);
    std::unique_ptr<cups_dest_t, FreeDest> dest(cupsGetNamedDest(
        server.Step(), queue.c_str(), instance.empty() ? nullptr : instance.c_str()));
    if (!dest) {
        return {nullptr, !server.ServerSilent()};
    }
    std::unique_ptr<cups_dinfo_t, FreeDestInfo> info(cupsCopyDestInfo(server.Step(), dest.get()));
    if (!info) {
        return {nullptr, !server.ServerSilent()};
    }
    cups_size_t media{};
    if (cupsGetDestMediaDefault(server.Step(), dest.get(), info.get(), 0, &media) == 0) {
        return {nullptr, !server.ServerSilent()};
    }
    const int dpi =
        DefaultResolution(server.Step(), dest.get(), info.get()).value_or(kUnnamedResolution);
    if (server.ServerSilent()) {
        return {nullptr, false};
    }
    return {std::make_unique<CupsPrinterDevice>(watch_, places_, dest.release(), info.release(),
                                                media, dpi),
            true};
}

void CupsPrinterBackend::Interrupt() {
    watch_->Interrupt();
}

} // namespace kelvorin
