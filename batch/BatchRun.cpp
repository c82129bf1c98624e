/*
 * Runs the conversions of a batch, each in a worker process, from one single-threaded loop. Each
 * pass starts workers up to the job limit, shows progress, polls their pipes, enforces timeouts
 * and reaps the workers that ended. A Running holds one worker's process, the state read from its
 * pipes, and an OutputSnapshot prepared before the worker starts; that snapshot removes partial or
 * leftover files afterwards. Record fills the model's own slot in m_records, so the report keeps
 * input order whatever order models finish in. SIGINT and SIGTERM only set a flag; the loop then
 * stops and Interrupt ends the workers.
 */
#include "batch/BatchRun.h"

#include "batch/BatchReport.h"
#include "batch/OutputSnapshot.h"
#include "batch/ProgressLine.h"
#include "batch/Worker.h"
#include "batch/WorkerProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <utility>
#include <system_error>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A worker that does not end within this time after SIGTERM is killed.
constexpr auto kGrace = std::chrono::seconds(2);

// Written only by the signal handler and read by the loop; sig_atomic_t keeps each access whole.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int)
{
    g_interrupted = 1;
}

// Installs OnInterrupt for SIGINT and SIGTERM for the length of a run and puts back the earlier
// handlers when destroyed. A signal during poll makes it return early, so the flag is seen
// promptly.
class InterruptHandlers {
public:
    InterruptHandlers()
    {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_int);
        ::sigaction(SIGTERM, &action, &m_term);
    }
    ~InterruptHandlers()
    {
        ::sigaction(SIGINT, &m_int, nullptr);
        ::sigaction(SIGTERM, &m_term, nullptr);
    }

private:
    struct sigaction m_int {};
    struct sigaction m_term {};
};

// One worker in flight. killAt has meaning only once timedOut is set: it is the moment SIGTERM
// gives way to SIGKILL.
struct Running {
    std::size_t index = 0;
    std::unique_ptr<WorkerProcess> process = std::make_unique<WorkerProcess>();
    WorkerState state;
    OutputSnapshot snapshot;
    Clock::time_point start;
    bool timedOut = false;
    Clock::time_point killAt{};
};

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// A timeout wins even if a result arrived. Next, an exit seen by Exited() with a result gives
// converted for 0 and refused otherwise. Anything else is a crash, whose signal comes from the
// worker's own report when it sent one, else from how the process ended.
ModelOutcome Classify(const Running& r)
{
    ModelOutcome o;
    o.counts = r.state.counts;
    o.notices = r.state.notices;
    o.messages = r.state.messages;
    o.seconds = Seconds(Clock::now() - r.start);
    if (r.timedOut) {
        o.status = ModelStatus::TimedOut;
    } else if (r.process->Exited() && r.state.result) {
        o.result = r.state.result;
        o.status = *r.state.result == 0 ? ModelStatus::Converted : ModelStatus::Refused;
    } else {
        o.status = ModelStatus::Crashed;
        o.signal = r.state.crashSignal != 0 ? r.state.crashSignal : r.process->TermSignal();
    }
    return o;
}

class Batch {
public:
    Batch(const BatchOptions& options, const ModelList& models)
        : m_options(options), m_jobs(models.jobs), m_unsearched(models.unsearched), m_records(m_jobs.size()),
          m_progress(stderr),
          m_showProgress(!options.quiet && ::isatty(STDERR_FILENO))
    {
        for (std::size_t i = 0; i < m_jobs.size(); ++i) {
            m_records[i].job = m_jobs[i];
        }
    }

    int Run()
    {
        const InterruptHandlers handlers;
        // An empty path turns into an ENOENT start failure for each model in StartNext.
        const std::filesystem::path program = OwnProgram();
        m_begin = Clock::now();
        // Said at once, so that a long run does not hide what it left out.
        for (const SearchProblem& problem : m_unsearched) {
            std::fprintf(stderr, "trivconv: %s: not searched: %s\n", Printable(problem.path.string()).c_str(),
                         problem.reason.c_str());
        }
        // Each pass waits at most a tenth of a second on the pipes, so timeouts are checked
        // several times a second.
        while ((m_next < m_jobs.size() || !m_running.empty()) && !g_interrupted) {
            // m_starved stops further starts after a resource failure until Reap frees a worker.
            while (Busy() < m_options.jobs && m_next < m_jobs.size() && !g_interrupted && !m_starved) {
                StartNext(program);
            }
            if (m_showProgress) {
                ShowProgress();
            }
            Wait();
            CheckTimeouts();
            Reap();
        }
        if (g_interrupted) {
            return Interrupt();
        }
        m_progress.Clear();
        return Finish();
    }

private:
    // Workers still converting. One that has sent its result only has to
    // end, so the next model starts beside it rather than after it.
    std::size_t Busy() const
    {
        // With -j 2 and one worker that has already sent its result, Busy is 1 and another worker
        // may start.
        return static_cast<std::size_t>(std::count_if(m_running.begin(), m_running.end(),
                                                      [](const auto& r) { return !r->state.result; }));
    }

    void StartNext(const std::filesystem::path& program)
    {
        // Taken now and handed back below when the start is only postponed.
        const std::size_t index = m_next++;
        const ModelJob& job = m_jobs[index];
        auto r = std::make_unique<Running>();
        r->index = index;
        r->start = Clock::now();
        std::string error;
        // A model whose outputs cannot be prepared is recorded as refused without starting a
        // worker.
        if (!r->snapshot.Prepare(job, error)) {
            ModelOutcome o;
            o.status = ModelStatus::Refused;
            o.message = error;
            Record(index, std::move(o));
            return;
        }
        const WorkerTask task{job.input, job.bitmapFolder, job.output, m_options.partsName, m_options.inheritMaterials};
        const int startError = program.empty() ? ENOENT : r->process->Start(program, WorkerArguments(task));
        if (startError == 0) {
            m_running.push_back(std::move(r));
            return;
        }
        r->snapshot.RemoveWritten({});
        // Descriptors or processes run short: the model waits for a worker
        // to end and give them back. Only a model whose own worker failed
        // is a failure.
        if (IsShortOfResources(startError) && !m_running.empty()) {
            --m_next;
            m_starved = true;
            return;
        }
        ModelOutcome o;
        o.status = ModelStatus::Crashed;
        o.message = "no process could be started for the model: " +
                    std::error_code(startError, std::generic_category()).message();
        Record(index, std::move(o));
    }

    // Until a worker says something or ends, or for a tenth of a second.
    void Wait()
    {
        // fds and owners run in parallel: owners[i] is the worker whose pipe is fds[i].
        std::vector<pollfd> fds;
        std::vector<Running*> owners;
        bool closedPipe = false;
        for (auto& r : m_running) {
            const std::vector<int> pipes = r->process->OpenPipes();
            for (const int pipe : pipes) {
                fds.push_back({pipe, POLLIN, 0});
                owners.push_back(r.get());
            }
            if (pipes.empty()) {
                closedPipe = true;  // ending; reaped soon
            }
        }
        if (fds.empty() && !closedPipe) {
            return;
        }
        // A worker with no open pipe is about to end, so the wait is cut to 5 ms and Reap comes
        // round quickly.
        const int wait = closedPipe ? 5 : 100;
        // A timeout, or an error such as EINTR after a signal, skips reading; the loop simply goes
        // round again.
        if (::poll(fds.data(), fds.size(), wait) <= 0) {
            return;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents != 0) {
                owners[i]->process->Read(fds[i].fd, owners[i]->state);
            }
        }
    }

    void CheckTimeouts()
    {
        const auto now = Clock::now();
        for (auto& r : m_running) {
            // The first pass past the limit sends SIGTERM and sets the kill time. With --timeout
            // 30, SIGTERM goes out just after 30 s and SIGKILL after about 32 s.
            if (!r->timedOut && m_options.timeout && now - r->start > *m_options.timeout) {
                r->timedOut = true;
                r->killAt = now + kGrace;
                r->process->Signal(SIGTERM);
            } else if (r->timedOut && now > r->killAt) {
                // Sent again on every pass after the grace period until Reap sees the process
                // gone.
                r->process->Signal(SIGKILL);
            }
        }
    }

    void Reap()
    {
        for (auto it = m_running.begin(); it != m_running.end();) {
            if ((*it)->process->Reap()) {
                // Ctrl-C reaches the workers too: one that it ended was
                // interrupted, not crashed, and is settled with the rest.
                Settle(**it, g_interrupted != 0);
                it = m_running.erase(it);
                m_starved = false;
            } else {
                ++it;
            }
        }
    }

    // Takes the last words of an ended worker and records its model; after an
    // interruption a worker that did not finish is only cleaned up.
    void Settle(Running& r, bool interrupted)
    {
        // Collects what the pipes still held, so the last result and file list count.
        r.process->Drain(r.state);
        ModelOutcome o = Classify(r);
        // A refused model keeps what the converter chose to write, as with
        // trivane; a worker that did not finish leaves nothing.
        const bool finished = o.status == ModelStatus::Converted || o.status == ModelStatus::Refused;
        if (finished) {
            r.snapshot.RemoveLeftovers(r.state.files);
        } else {
            r.snapshot.RemoveWritten(r.state.files);
        }
        // After an interruption an unfinished model is not recorded, so m_done counts only models
        // that truly ended.
        if (finished || !interrupted) {
            Record(r.index, std::move(o));
        }
    }

    void Record(std::size_t index, ModelOutcome outcome)
    {
        ModelRecord& record = m_records[index];
        record.outcome = std::move(outcome);
        ++m_done;
        const bool failed = record.outcome.status != ModelStatus::Converted;
        if (failed || m_options.verbose) {
            m_progress.Clear();
            std::string line = "trivconv: " + record.job.input.string() + ": " + StatusName(record.outcome.status);
            if (failed) {
                line += ": ";
                // For example "trivconv: a.skp: refused: 3: " followed by the meaning; the number
                // appears only when the converter sent one.
                if (record.outcome.result) {
                    line += std::to_string(*record.outcome.result) + ": ";
                }
                line += OutcomeMeaning(record.outcome);
            } else {
                char seconds[32];
                std::snprintf(seconds, sizeof(seconds), " in %.1f s", record.outcome.seconds);
                line += " to " + record.job.output.string() + seconds;
            }
            std::fprintf(stderr, "%s\n", Printable(line).c_str());
        }
    }

    void ShowProgress()
    {
        // The first model still converting; one that has sent its result is
        // only ending, so a model just started is shown at once.
        const auto first = std::ranges::min_element(m_running, {}, [](const std::unique_ptr<Running>& r) {
            return std::make_pair(r->state.result.has_value(), r->index);
        });
        const Running* current = first == m_running.end() ? nullptr : first->get();
        m_progress.Show(m_done, m_jobs.size(), current ? Printable(m_jobs[current->index].input.filename().string()) : "",
                        current ? current->state.facesDone : 0, current ? current->state.facesTotal : 0,
                        Clock::now() - m_begin);
    }

    int Interrupt()
    {
        for (auto& r : m_running) {
            // All workers are signalled first, so their grace periods overlap instead of adding
            // up.
            r->process->Signal(SIGTERM);
        }
        const auto killAt = Clock::now() + kGrace;
        for (auto& r : m_running) {
            // Polled every 10 ms; once past the shared deadline, SIGKILL is sent on each poll
            // until the worker is gone.
            while (!r->process->Reap()) {
                if (Clock::now() > killAt) {
                    r->process->Signal(SIGKILL);
                }
                ::usleep(10000);
            }
            Settle(*r, true);
        }
        m_running.clear();
        m_progress.Clear();
        std::fprintf(stderr, "trivconv: interrupted after %zu of %zu models; the models in progress were stopped\n",
                     m_done, m_jobs.size());
        return 1;
    }

    int Finish()
    {
        const double seconds = Seconds(Clock::now() - m_begin);
        // Indexed by the status's numeric value; the summary reads slot 0 as converted, 1 as
        // refused, 2 as crashed and 3 as timed out.
        std::size_t counts[4] = {};
        for (const ModelRecord& record : m_records) {
            ++counts[static_cast<int>(record.outcome.status)];
        }
        // An input that was not searched fails the run even when every found model converted.
        const bool allConverted = counts[0] == m_records.size() && m_unsearched.empty();
        int status = allConverted ? 0 : 1;
        if (!m_options.reportFile.empty()) {
            std::string error;
            if (!WriteReport(m_options.reportFile, m_records, m_unsearched, seconds, error)) {
                std::fprintf(stderr, "trivconv: %s\n", error.c_str());
                status = 1;
            }
        }
        // With -q the summary still appears when the run fails.
        if (!m_options.quiet || status != 0) {
            std::string unsearched;
            if (!m_unsearched.empty()) {
                unsearched = ", " + std::to_string(m_unsearched.size()) + " inputs not searched";
            }
            std::fprintf(stderr, "trivconv: %zu of %zu models converted, %zu refused, %zu crashed, %zu timed out%s in %.1f s\n",
                         counts[0], m_records.size(), counts[1], counts[2], counts[3], unsearched.c_str(), seconds);
        }
        return status;
    }

    // References into the caller's options and model list, which RunBatch keeps alive for the
    // whole of Run.
    const BatchOptions& m_options;
    const std::vector<ModelJob>& m_jobs;
    const std::vector<SearchProblem>& m_unsearched;
    std::vector<ModelRecord> m_records;
    std::vector<std::unique_ptr<Running>> m_running;
    std::size_t m_next = 0;
    std::size_t m_done = 0;
    bool m_starved = false;  // a start failed for want of resources; wait for a worker to end
    Clock::time_point m_begin;
    ProgressLine m_progress;
    bool m_showProgress;
};

} // namespace

int RunBatch(const BatchOptions& options, const ModelList& models)
{
    return Batch(options, models).Run();
}
