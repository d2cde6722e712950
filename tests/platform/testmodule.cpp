// A module for the loading tests: one C entry point and a load counter.
extern "C" {

int telvoTestAnswer(int question) {
    return question * 2 + 1;
}

int telvoTestCounter = 0;
}
