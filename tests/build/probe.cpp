// One file on a floor of the program that includes one header, named by its probe target.
#include PROBE_HEADER
