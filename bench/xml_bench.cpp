// Loading a configuration document of a few MiB through XmlKeyValueDoc_Load beside bare Expat
// with empty handlers over the same file, read the same way; prints the ratio of the two.
#include <halvexa/keyvalue_doc.h>

#include <benchmark/benchmark.h>
#include <expat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_ratio.h"

namespace {

constexpr int kProperties = 2000, kServers = 100, kModules = 40, kFunctions = 10;

const std::string& DocumentPath()
{
    static const std::string path = [] {
        std::string p = "/tmp/hx_xml_bench_" + std::to_string(getpid()) + ".xml";
        std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n";
        for (int i = 0; i < kProperties; ++i)
            doc += "  <Property Key=\"Setting." + std::to_string(i) + "\">value of setting " + std::to_string(i) +
                   " &amp; more text</Property>\n";
        for (int s = 0; s < kServers; ++s) {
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
        doc += "</Configuration>\n";
        FILE* f = std::fopen(p.c_str(), "wb");
        if (f) {
            std::fwrite(doc.data(), 1, doc.size(), f);
            std::fclose(f);
        }
        std::fprintf(stderr, "xml: document of %.1f MiB\n", doc.size() / 1048576.0);
        return p;
    }();
    return path;
}

void BM_KeyValueDocLoad(benchmark::State& state)
{
    XmlKeyValueDocLoad args{};
    args.size = sizeof args;
    args.version = 1;
    std::strncpy(args.path, DocumentPath().c_str(), sizeof args.path - 1);
    for (auto _ : state) {
        XmlKeyValueDoc* doc = nullptr;
        if (XmlKeyValueDoc_Load(&doc, &args) != HX_OK) {
            state.SkipWithError("load failed");
            break;
        }
        XmlKeyValueDoc_Free(&doc);
    }
}
BENCHMARK(BM_KeyValueDocLoad)->Unit(benchmark::kMillisecond);

void XMLCALL NoStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL NoEnd(void*, const XML_Char*) {}
void XMLCALL NoText(void*, const XML_Char*, int) {}

void BM_BareExpat(benchmark::State& state)
{
    for (auto _ : state) {
        XML_Parser p = XML_ParserCreate(nullptr);
        XML_SetElementHandler(p, NoStart, NoEnd);
        XML_SetCharacterDataHandler(p, NoText);
        FILE* f = std::fopen(DocumentPath().c_str(), "r");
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
BENCHMARK(BM_BareExpat)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchratio::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double own = reporter.times["BM_KeyValueDocLoad"], peer = reporter.times["BM_BareExpat"];
    if (own > 0 && peer > 0)
        std::fprintf(stderr, "xml: XmlKeyValueDoc_Load / bare Expat = %.2f (goal: 2 or less)\n", own / peer);
    std::remove(DocumentPath().c_str());
    benchmark::Shutdown();
    return 0;
}
