// Loading configuration documents through XmlKeyValueDoc_Load beside bare Expat with empty
// handlers over the same file, read the same way, at 10 KB to 10 MB and in three shapes: Property
// elements only, Server/Module elements only, and both mixed. Each side's timing holds what a user
// pays for one document: load and free, parser creation and XML_ParserFree; freed memory is kept
// on both sides, as in the other benchmarks that fill and free (KeepFreedMemory). The repetitions
// of all runs are interleaved; the table gives the medians as own over peer, the time per KB, and
// that time over its time at 10 KB.
#include <halvexa/keyvalue_doc.h>

#include <benchmark/benchmark.h>
#include <expat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_ratio.h"

namespace {

enum Shape { kProperties, kServers, kMixed };
const char* const kShapeName[] = {"Property", "Server/Module", "mixed"};

struct Size {
    const char* name;
    size_t bytes;
};

std::vector<Size> Sizes()
{
    // The benchmark smoke of the test run stops at 100 KB.
    if (benchratio::Smoke())
        return {{"10KB", 10000}, {"100KB", 100000}};
    return {{"10KB", 10000}, {"100KB", 100000}, {"1MB", 1000000}, {"10MB", 10000000}};
}

void AddProperty(std::string& doc, int i)
{
    doc += "  <Property Key=\"Setting." + std::to_string(i) + "\">value of setting " + std::to_string(i) +
           " &amp; more text</Property>\n";
}

void AddServer(std::string& doc, int s)
{
    constexpr int kModules = 4, kFunctions = 3;
    doc += "  <Server Name=\"server-" + std::to_string(s) + "\">\n";
    for (int m = 0; m < kModules; ++m) {
        doc += "    <Module>\n      <Name>Module" + std::to_string(m) + "</Name>\n";
        for (int f = 0; f < kFunctions; ++f)
            doc += "      <InitialFunction>Module" + std::to_string(m) + "_Init" + std::to_string(f) +
                   "</InitialFunction>\n";
        doc += "    </Module>\n";
    }
    doc += "  </Server>\n";
}

// A document of about the given size in the given shape, written once per run.
const std::string& DocumentPath(Shape shape, size_t bytes)
{
    static std::map<std::pair<Shape, size_t>, std::string> paths;
    std::string& p = paths[{shape, bytes}];
    if (!p.empty())
        return p;
    p = "/tmp/hx_xml_bench_" + std::to_string(getpid()) + "_" + std::to_string(shape) + "_" + std::to_string(bytes) +
        ".xml";
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n";
    for (int i = 0; doc.size() < bytes; ++i) {
        if (shape != kServers)
            AddProperty(doc, i);
        if (shape != kProperties && (shape == kServers || i % 8 == 0))
            AddServer(doc, i);
    }
    doc += "</Configuration>\n";
    FILE* f = std::fopen(p.c_str(), "wb");
    if (f) {
        std::fwrite(doc.data(), 1, doc.size(), f);
        std::fclose(f);
    }
    return p;
}

void OwnLoad(benchmark::State& state, Shape shape, size_t bytes)
{
    XmlKeyValueDocLoad args{};
    args.size = sizeof args;
    args.version = 1;
    std::strncpy(args.path, DocumentPath(shape, bytes).c_str(), sizeof args.path - 1);
    for (auto _ : state) {
        XmlKeyValueDoc* doc = nullptr;
        if (XmlKeyValueDoc_Load(&doc, &args) != HX_OK) {
            state.SkipWithError("load failed");
            break;
        }
        XmlKeyValueDoc_Free(&doc);
    }
}

void XMLCALL NoStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL NoEnd(void*, const XML_Char*) {}
void XMLCALL NoText(void*, const XML_Char*, int) {}

void PeerLoad(benchmark::State& state, Shape shape, size_t bytes)
{
    const std::string& path = DocumentPath(shape, bytes);
    for (auto _ : state) {
        XML_Parser p = XML_ParserCreate(nullptr);
        XML_SetElementHandler(p, NoStart, NoEnd);
        XML_SetCharacterDataHandler(p, NoText);
        FILE* f = std::fopen(path.c_str(), "r");
        char buf[XMLKV_READ_CHUNK];
        size_t n;
        bool ok = f != nullptr;
        while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
            ok = XML_Parse(p, buf, static_cast<int>(n), 0) == XML_STATUS_OK;
        ok = ok && XML_Parse(p, nullptr, 0, 1) == XML_STATUS_OK;
        if (f)
            std::fclose(f);
        XML_ParserFree(p);
        if (!ok) {
            state.SkipWithError("parse failed");
            break;
        }
    }
}

void Register(int repetitions)
{
    for (const Size& size : Sizes()) {
        for (Shape s : {kProperties, kServers, kMixed}) {
            std::string work = std::string("load ") + kShapeName[s];
            benchmark::RegisterBenchmark((work + "/own/" + size.name).c_str(), OwnLoad, s, size.bytes)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((work + "/peer/" + size.name).c_str(), PeerLoad, s, size.bytes)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchratio::KeepFreedMemory();
    benchratio::MedianReporter reporter;
    benchratio::RunInterleaved(argc, argv, reporter, Register);
    std::vector<std::string> columns;
    std::vector<double> kilobytes;
    for (const Size& size : Sizes()) {
        columns.push_back(size.name);
        kilobytes.push_back(static_cast<double>(size.bytes) / 1000);
    }
    benchratio::PrintGrowthTable(reporter, "xml: XmlKeyValueDoc_Load beside bare Expat, microseconds per KB",
                                 {"load Property", "load Server/Module", "load mixed"}, columns, kilobytes, 2.0);
    for (const Size& size : Sizes())
        for (Shape s : {kProperties, kServers, kMixed})
            std::remove(DocumentPath(s, size.bytes).c_str());
    benchmark::Shutdown();
    return 0;
}
