// Comparisons and safety copies: each test class runs in turn.
#include <QCoreApplication>

int runComparisonTests(int argc, char** argv);
int runSafetyCopyTests(int argc, char** argv);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = runComparisonTests(argc, argv);
    status |= runSafetyCopyTests(argc, argv);
    return status;
}
