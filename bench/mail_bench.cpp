// Parsing one recipient piece through SMTPClientWrapper::SetRecipient, in the shared library as
// the host loads it, beside RE2 matching the same pattern over the same piece (split off at ";"
// and kept as an entry, as the wrapper does), at 1 KB to 1 MB, in two shapes: a bare piece of
// many at-signs, which is no mailbox, and a display name before such a mailbox in angle
// brackets. The repetitions of all runs are interleaved; the table gives the medians per byte,
// own over peer, and each side's growth: its cost per byte at the largest size over the smallest.
#include <halvexa/smtp_client_wrapper.h>

#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_ratio.h"

namespace {

struct Size {
    const char* name;
    size_t bytes;
};

std::vector<Size> Sizes()
{
    // The benchmark smoke of the test run stops at 10 KB.
    if (benchratio::Smoke())
        return {{"1KB", 1000}, {"10KB", 10000}};
    return {{"1KB", 1000}, {"10KB", 10000}, {"100KB", 100000}, {"1MB", 1000000}};
}

enum Shape { kBare, kBracketed };
const char* const kShapeName[] = {"bare at-signs", "name <at-signs>"};

std::string Piece(Shape shape, size_t bytes)
{
    if (shape == kBare) {
        std::string piece;
        while (piece.size() < bytes)
            piece += "a@";
        return piece;
    }
    std::string piece = "Guard Desk <";
    while (piece.size() + 4 < bytes)
        piece += "a@";
    return piece + "b.c>";
}

// The pattern of the recipient lists: "." is any character but a line end or an angle bracket.
const RE2& Pattern()
{
    static const std::string dot = "[^<>\\n\\r\\f]", box = dot + "+@" + dot + "+\\." + dot + "+";
    static const RE2 re("(" + dot + "*?)\\s*<(" + box + ")>|(" + box + ")");
    return re;
}

// RE2 answers whether the piece matches with its automaton alone, in one pass; asked for the
// groups as well, it may take a slower engine that depends on the length of the text. So the
// groups are cut out by hand once the piece matched: the brackets are the only ones in it.
QNTR::MailAddress PeerParse(const std::string& list)
{
    std::string piece = list.substr(0, list.find(';'));
    if (!RE2::FullMatch(piece, Pattern()))
        return {};
    size_t open = piece.find('<');
    if (open == std::string::npos)
        return {piece, ""};
    size_t nameEnd = open;
    while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(piece[nameEnd - 1])))
        --nameEnd;
    return {piece.substr(open + 1, piece.size() - open - 2), piece.substr(0, nameEnd)};
}

void Own(benchmark::State& state, Shape shape, size_t bytes)
{
    const std::string piece = Piece(shape, bytes);
    QNTR::SMTPClientWrapper mail;
    for (auto _ : state)
        mail.SetRecipient(piece);
}

void Peer(benchmark::State& state, Shape shape, size_t bytes)
{
    const std::string piece = Piece(shape, bytes);
    std::vector<QNTR::MailAddress> to;
    for (auto _ : state) {
        to.clear();
        to.push_back(PeerParse(piece));
        benchmark::DoNotOptimize(to.data());
    }
}

void Register(int repetitions)
{
    for (const Size& size : Sizes()) {
        for (Shape s : {kBare, kBracketed}) {
            std::string work = kShapeName[s];
            benchmark::RegisterBenchmark((work + "/own/" + size.name).c_str(), Own, s, size.bytes)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((work + "/peer/" + size.name).c_str(), Peer, s, size.bytes)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

// Per shape: nanoseconds per byte of each side at every size, own over peer, and the growth of
// each. The goal: own grows no more than 1.5 times as much as the peer.
void PrintTable(const benchratio::MedianReporter& r)
{
    auto perByte = [&r](const std::string& name, size_t bytes) {
        auto it = r.times.find(name);
        return it == r.times.end() ? 0.0 : it->second * 1000 / static_cast<double>(bytes);
    };
    std::vector<Size> sizes = Sizes();
    std::fprintf(stderr, "mail: SetRecipient of one piece beside RE2 over the same piece, nanoseconds per byte\n");
    std::fprintf(stderr, "%-16s %-12s", "work", "");
    for (const Size& size : sizes)
        std::fprintf(stderr, " %10s", size.name);
    std::fprintf(stderr, " %10s\n", "growth");
    for (Shape s : {kBare, kBracketed}) {
        std::string work = kShapeName[s];
        double growth[2] = {0, 0};
        for (int side = 0; side < 2; ++side) {
            std::string prefix = work + (side == 0 ? "/own/" : "/peer/");
            std::fprintf(stderr, "%-16s %-12s", side == 0 ? work.c_str() : "", side == 0 ? "own" : "peer");
            for (const Size& size : sizes)
                std::fprintf(stderr, " %10.3f", perByte(prefix + size.name, size.bytes));
            double first = perByte(prefix + sizes.front().name, sizes.front().bytes);
            double last = perByte(prefix + sizes.back().name, sizes.back().bytes);
            growth[side] = first > 0 ? last / first : 0;
            std::fprintf(stderr, " %10.2f\n", growth[side]);
        }
        std::fprintf(stderr, "%-16s %-12s", "", "own / peer");
        for (const Size& size : sizes) {
            double peer = perByte(work + "/peer/" + size.name, size.bytes);
            std::fprintf(stderr, " %10.2f", peer > 0 ? perByte(work + "/own/" + size.name, size.bytes) / peer : 0);
        }
        double ratio = growth[1] > 0 ? growth[0] / growth[1] : 0;
        std::fprintf(stderr, " %10.2f  (growth over the peer's, goal 1.50: %s)\n", ratio,
                     ratio > 0 && ratio <= 1.5 ? "met" : "missed");
    }
}

// The peer must find the mailbox of the bracketed shape and none in the bare one (the wrapper's
// own reading is its tests' concern), or the timing compares unlike work.
bool PeerReadsThePieces()
{
    for (const Size& size : Sizes()) {
        for (Shape s : {kBare, kBracketed}) {
            if (PeerParse(Piece(s, size.bytes)).address.empty() == (s == kBracketed)) {
                std::fprintf(stderr, "mail: the peer reads %s at %s wrongly\n", kShapeName[s], size.name);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!PeerReadsThePieces())
        return 1;
    benchratio::MedianReporter reporter;
    benchratio::RunInterleaved(argc, argv, reporter, Register);
    PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
