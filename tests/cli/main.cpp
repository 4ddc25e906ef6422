#include <QCoreApplication>

#include <gtest/gtest.h>

// Operations post their end message to the front-end thread: the tests need an
// application object for the event loops they run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
